// The rate line of row 15: "BPS:avg/max", then each speed class's average and largest
// transfer rate.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// Writes the line at the cursor, the labels in `label_attr` and the figures in
// `figure_attr`, which stays current.
void write_rate_line(console& con, const call_stats& stats, std::uint8_t label_attr, std::uint8_t figure_attr);

// The live rate line: selects its cell and writes it in the current attribute.
void show_rate_line(console& con, const call_stats& stats);

}  // namespace talvor
