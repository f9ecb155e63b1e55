// Transfer-rate sampling of the lines that begin with Z or E.
#pragma once

#include <string_view>

#include "record/call_stats.h"

namespace talvor {

// Only lines that begin with Z or E (either case) are transfer lines; the test for
// that is made inline, as sample_rate runs for every line.
inline bool is_transfer_line(std::string_view line) {
    if (line.empty()) return false;
    const char first = static_cast<char>(line.front() & ~0x20);  // the letter in upper case
    return first == 'Z' || first == 'E';
}
// True when the figures of the rate line (a class's average or largest rate) changed, or
// for the first transfer line.
bool sample_transfer_line(call_stats& stats, std::string_view line);
inline bool sample_rate(call_stats& stats, std::string_view line) {
    if (!is_transfer_line(line)) [[likely]]
        return false;
    return sample_transfer_line(stats, line);
}

}  // namespace talvor
