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
// the finder's speed_word_bit (phrase_finder.h), a transfer line's sample
// (transfer_sample_of), and where a call-time line's " called at " stands (called_at_of).
struct rules_acted {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

inline constexpr int transfer_line_bit = phrase_count;
// Sixteen bits from here: the rate a transfer line gives as it is sampled
// (transfer_sample), or 65535 for any rate from there up; 0 for a line that is no
// transfer line.
inline constexpr int transfer_sample_bit = speed_word_bit + 1;
inline constexpr std::uint32_t transfer_sample_mask = 0xffff;
static_assert(transfer_line_bit >= 64 && transfer_line_bit != speed_word_bit && transfer_sample_bit + 16 <= 128,
              "the line's own bits are kept in the high word");

inline std::uint64_t transfer_sample_bits(std::uint32_t sample) {
    return std::uint64_t{std::min(sample, transfer_sample_mask)} << (transfer_sample_bit - 64);
}

inline std::uint32_t transfer_sample_of(const rules_acted& acted) {
    return static_cast<std::uint32_t>(acted.high >> (transfer_sample_bit - 64)) & transfer_sample_mask;
}

// Sixteen bits from here: where the first " called at " of a call-time line begins, plus
// one; 65535 for one at 65534 or later (to be looked for), 0 for any other line.
inline constexpr int called_at_bit = transfer_sample_bit + 16;
inline constexpr std::uint32_t called_at_mask = 0xffff;
static_assert(called_at_bit + 16 <= 128, "the line's own bits are kept in the high word");

inline std::uint64_t called_at_bits(std::size_t called_at) {
    return std::uint64_t{std::min<std::size_t>(called_at + 1, called_at_mask)} << (called_at_bit - 64);
}

// Where the first " called at " of a call-time line begins; npos for one to be looked for.
inline std::size_t called_at_of(const rules_acted& acted) {
    const auto bits = static_cast<std::uint32_t>(acted.high >> (called_at_bit - 64)) & called_at_mask;
    return bits == called_at_mask ? std::string_view::npos : bits - 1;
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
// its end, as the pieces of the log reader can. Without `for_report`, what acted leaves
// out what only the report reads (transfer_sample_of, called_at_of).
template <bool for_report = true>
rules_acted count_padded_line(call_stats& stats, std::string_view line);
extern template rules_acted count_padded_line<true>(call_stats&, std::string_view);
extern template rules_acted count_padded_line<false>(call_stats&, std::string_view);

}  // namespace talvor
