// A plain model of the per-line analysis to hold the fast one against: 76 substring
// tests written out one by one in table order, and averages worked out afresh and
// formatted with cprintf on every call.
#pragma once

#include <string>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor::reference {

void scan_line(console& con, call_stats& stats, const std::string& line);
void sample_rate(console& con, call_stats& stats, const std::string& line);
void show_daily_averages(console& con, call_stats& stats);

}  // namespace talvor::reference
