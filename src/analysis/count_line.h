// What one caller-log line does to the statistics record: the phrases, the caller
// number, the call date and time (and with them the day span), the speed class and the
// transfer rate of a Z or E line. Nothing is painted: the answer tells which rules
// acted, and lines_changes() turns that into what the screen's trace-keeping cells need.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "analysis/phrase_finder.h"
#include "analysis/phrase_rules.h"
#include "record/call_stats.h"
#include "record/line_changes.h"

namespace talvor {

// Bit r for each rule r that acted (low: rules 0 to 63, high: 64 and up), then one for a
// transfer line (a Z or E line) that changed what the rate line shows, or the first one,
// the finder's speed_word_bit (phrase_finder.h), and for a transfer line where its first
// "bps" begins (transfer_bps_of).
struct rules_acted {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

inline constexpr int transfer_line_bit = phrase_count;
// Eight bits from here: a transfer line's first "bps" plus one (0: none, or not a transfer
// line; 255: at 254 or later).
inline constexpr int transfer_bps_bit = speed_word_bit + 1;
static_assert(transfer_line_bit >= 64 && transfer_line_bit != speed_word_bit && transfer_bps_bit + 8 <= 128,
              "the line's own bits are kept in the high word");

inline std::uint64_t transfer_bps_bits(int first_bps) {
    return std::uint64_t{std::min(static_cast<std::uint32_t>(first_bps + 1), 255u)} << (transfer_bps_bit - 64);
}

// Where the first "bps" of a transfer line begins, as `acted` tells: -1 for none, -2 for
// one at 254 or later (to be looked for).
inline int transfer_bps_of(const rules_acted& acted) {
    const int bits = static_cast<int>(acted.high >> (transfer_bps_bit - 64) & 0xff);
    return bits == 255 ? -2 : bits - 1;
}

// The rules whose lines are echoed on the door row.
inline constexpr std::array<std::uint64_t, 2> door_row_rules =
    rule_bits(phrase_rules, [](const phrase_rule& r) { return r.door_row; });

// The rules and the transfer line, whose lines leave traces on the screen: caller number,
// call time and every rule echoed on the door row.
inline constexpr std::uint64_t trace_rules_low =
    door_row_rules[0] | std::uint64_t{1} << caller_rule | std::uint64_t{1} << call_time_rule;
inline constexpr std::uint64_t trace_rules_high = door_row_rules[1] | std::uint64_t{1} << (transfer_line_bit - 64);

inline bool leaves_traces(const rules_acted& acted) {
    return ((acted.low & trace_rules_low) | (acted.high & trace_rules_high)) != 0;
}

inline line_changes changes_of(const rules_acted& acted) {
    auto has = [&](int bit) { return ((bit < 64 ? acted.low >> bit : acted.high >> (bit - 64)) & 1) != 0; };
    line_changes c;
    c.caller_number = has(caller_rule);
    c.call_time = has(call_time_rule);
    c.door_line = ((acted.low & door_row_rules[0]) | (acted.high & door_row_rules[1])) != 0;
    c.rate_line = has(transfer_line_bit);
    c.counted_caller = has(caller_rule);
    c.counted_download = has(downloaded_rule);
    c.counted_door = has(executed_door_rule);
    return c;
}

// `line`: the piece of the log as the read loop delivers it (at most 95 characters, no
// newline, already cut at its first NUL).
rules_acted count_line(call_stats& stats, std::string_view line);

// The same for a line that may be read up to line_padding (phrase_finder.h) bytes past
// its end, as the pieces of the log reader can.
rules_acted count_padded_line(call_stats& stats, std::string_view line);

}  // namespace talvor
