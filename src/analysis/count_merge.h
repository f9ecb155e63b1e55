// Counts of consecutive parts of the log, each counted on its own from the initial
// record, added up in log order: the record that counting every line one after another
// gives.
#pragma once

#include <array>
#include <cstdint>

#include "record/call_stats.h"

namespace talvor {

// The speed classes that keep transfer rates.
inline constexpr std::array<speed_class, 4> rated_classes = {speed_class::s1200, speed_class::s2400,
                                                             speed_class::s9600, speed_class::s14400};

// A part of the log counted from the initial record, with what merging it needs that its
// record does not say.
struct counted_part {
    call_stats stats;
    std::uint32_t lines = 0;
    bool has_caller_line = false;  // a "CALLER #" line set stats.caller_number
    // Transfer samples of the lines before the part's first class-setting line, as each
    // class would take them, by speed_class (none unused): the class that the parts
    // before this one leave decides which of them counts.
    std::array<rate_class, 5> before_first_class{};
};

// Adds `part` to `total`, the record of the `lines_before` lines before it.
void add_counted_part(call_stats& total, std::uint32_t lines_before, const counted_part& part);

}  // namespace talvor
