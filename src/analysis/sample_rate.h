// Transfer-rate sampling of the lines that begin with Z or E.
#pragma once

#include <string_view>

#include "console/console.h"
#include "driver/call_stats.h"

namespace talvor {

void sample_rate(console& con, call_stats& stats, std::string_view line);

// The live rate line of row 15, in the attribute that is current.
void show_rate_line(console& con, const call_stats& stats);

}  // namespace talvor
