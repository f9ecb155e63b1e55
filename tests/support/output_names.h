// The value a run's options give an extra output, found by its option's name ("json")
// in the outputs' table, so that a test names the output rather than its row.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "driver/options.h"

namespace talvor {

inline std::string& output_named(options& o, std::string_view option) {
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        if (option == output_rows[k].option) return o.outputs[k];
    ADD_FAILURE() << "no output --" << option;
    static std::string none;
    return none = {};
}

}  // namespace talvor
