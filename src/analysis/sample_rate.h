// Transfer-rate sampling of the lines that begin with Z or E.
#pragma once

#include <cstdint>
#include <string_view>

#include "record/call_stats.h"

namespace talvor {

// The rates that a transfer line in class `c` may add (both bounds included); none for
// speed_class::none.
struct rate_window {
    std::uint32_t lowest;
    std::uint32_t highest;
};
constexpr rate_window window_of(speed_class c) {
    switch (c) {
    case speed_class::s1200: return {50, 200};
    case speed_class::s2400: return {80, 500};
    case speed_class::s9600: return {500, 1250};
    case speed_class::s14400: return {800, 4500};
    case speed_class::none: break;
    }
    return {1, 0};  // none: no rate fits
}

// Only lines that begin with Z or E (either case) are transfer lines; the test for
// that is made inline, as sample_rate runs for every line.
inline bool is_transfer_line(std::string_view line) {
    if (line.empty()) return false;
    const char first = static_cast<char>(line.front() & ~0x20);  // the letter in upper case
    return first == 'Z' || first == 'E';
}
// A transfer line taken: the rate it gives as it is sampled (up to four characters from
// four after the first "bps" read as atol would; taken as unsigned, a negative rate lies
// above every window; 0 without a "bps"), and whether the figures of the rate line (a
// class's average or largest rate) changed, as they do for the first transfer line.
// `first_bps`: where the first "bps" of the line begins (-1: nowhere), as the phrase
// finder saw it.
struct transfer_taken {
    std::uint32_t sample;
    bool changed;
};
transfer_taken sample_transfer_line(call_stats& stats, std::string_view line, int first_bps);
inline bool sample_rate(call_stats& stats, std::string_view line, int first_bps) {
    if (!is_transfer_line(line)) [[likely]]
        return false;
    return sample_transfer_line(stats, line, first_bps).changed;
}
// The same, looking for the "bps" itself.
inline bool sample_rate(call_stats& stats, std::string_view line) {
    const std::size_t bps = line.find("bps");
    return sample_rate(stats, line, bps == std::string_view::npos ? -1 : static_cast<int>(bps));
}

}  // namespace talvor
