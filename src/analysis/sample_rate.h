// Transfer-rate sampling of the lines that begin with Z or E.
#pragma once

#include <string_view>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// Only lines that begin with Z or E (either case) are transfer lines; the test for
// that is made inline, as sample_rate runs for every line.
void sample_transfer_line(console& con, call_stats& stats, std::string_view line);
inline bool is_transfer_line(std::string_view line) {
    if (line.empty()) return false;
    const char first = static_cast<char>(line.front() & ~0x20);  // the letter in upper case
    return first == 'Z' || first == 'E';
}
inline void sample_rate(console& con, call_stats& stats, std::string_view line) {
    if (is_transfer_line(line)) sample_transfer_line(con, stats, line);
}

// The live rate line of row 15, in the attribute that is current.
void show_rate_line(console& con, const call_stats& stats);

}  // namespace talvor
