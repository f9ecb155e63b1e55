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
// The rate a transfer line gives, as it is sampled: up to four characters from four after
// the first "bps" (at `first_bps`, -1: none, as the phrase finder saw it) read as atol
// would; taken as unsigned, a negative rate lies above every window; 0 without a "bps".
inline std::uint32_t transfer_sample(std::string_view line, int first_bps) {
    if (first_bps < 0) return 0;
    const auto bps = static_cast<std::size_t>(first_bps);
    if (bps + 4 >= line.size()) return 0;
    const std::string_view text = line.substr(bps + 4, 4);
    auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return static_cast<std::uint32_t>(negative ? -value : value);
}

// A transfer line's sample added to the record. True when the figures of the rate line
// (a class's average or largest rate) changed, or for the first transfer line.
bool add_transfer_sample(call_stats& stats, std::uint32_t sample);

inline bool sample_rate(call_stats& stats, std::string_view line, int first_bps) {
    if (!is_transfer_line(line)) [[likely]]
        return false;
    return add_transfer_sample(stats, transfer_sample(line, first_bps));
}
// The same, looking for the "bps" itself.
inline bool sample_rate(call_stats& stats, std::string_view line) {
    const std::size_t bps = line.find("bps");
    return sample_rate(stats, line, bps == std::string_view::npos ? -1 : static_cast<int>(bps));
}

}  // namespace talvor
