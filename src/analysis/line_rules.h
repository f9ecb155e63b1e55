// How the matches of a line act on the record, inline: for count_line.cpp, and for the
// read loop, which count_lines runs with the whole classifier (the pass, the
// verification and the rules) in its own body.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/count_line.h"
#include "analysis/phrase_finder.h"
#include "analysis/phrase_dispatch.h"
#include "analysis/phrase_pass_wide.h"
#include "analysis/sample_rate.h"

namespace talvor::line_rules {

// The captures of the two rules that take text from the line (count_line.cpp).
[[gnu::noinline]] void capture_caller(call_stats& stats, std::string_view line);
[[gnu::noinline]] void capture_call_time(call_stats& stats, std::string_view line, std::size_t at);

// The rules whose lines are captured from, and the rules that count.
inline constexpr std::uint64_t captured = std::uint64_t{1} << caller_rule | std::uint64_t{1} << call_time_rule;
inline constexpr auto counting = rule_bits(phrase_rules, [](const phrase_rule& r) { return r.counter != counter::end; });

// The rules past the first word are the door letters, tails of "Executed Door": found
// only with it.
constexpr bool only_door_letters_past_the_first_word() {
    for (std::size_t r = 64; r < phrase_rules.size(); ++r)
        if (phrase_rules[r].tail_after == 0 || phrase_rules[r].stem() != phrase_rules[executed_door_rule].phrase)
            return false;
    return true;
}
static_assert(only_door_letters_past_the_first_word());

// Every matching rule acts, in table order: the caller number and the call time first,
// then one counter each. With `for_report`, what acted also tells what the report takes
// from the line and the record found already: a transfer line's sample, where " called at "
// stands (count_line.h).
template <bool for_report = true>
TALVOR_INLINE rules_acted apply_matches(call_stats& stats, std::string_view line, const phrase_matches& found) {
    std::uint64_t call_time_bits = 0;
    if ((found.low & captured) != 0) [[unlikely]] {
        if (found.has(caller_rule)) capture_caller(stats, line);
        if (found.has(call_time_rule)) {
            capture_call_time(stats, line, static_cast<std::size_t>(found.called_at));
            if constexpr (for_report) call_time_bits = called_at_bits(static_cast<std::size_t>(found.called_at));
        }
    }
    auto act = [&](int r) {
        const phrase_rule& rule = phrase_rules[static_cast<std::size_t>(r)];
        bump(stats.counts[rule.counter]);
        if (rule.sets_class != speed_class::none) stats.speed_class = rule.sets_class;
    };
    for (std::uint64_t bits = found.low & counting[0]; bits != 0; bits &= bits - 1) act(__builtin_ctzll(bits));
    if (found.has(executed_door_rule)) [[unlikely]]
        for (std::uint64_t bits = found.high & counting[1]; bits != 0; bits &= bits - 1)
            act(64 + __builtin_ctzll(bits));
    rules_acted acted{found.low, found.high | call_time_bits};
    if (is_transfer_line(line)) [[unlikely]] {
        const std::uint32_t sample = transfer_sample(line, found.first_bps);
        if (add_transfer_sample(stats, sample)) acted.high |= std::uint64_t{1} << (transfer_line_bit - 64);
        if constexpr (for_report) acted.high |= transfer_sample_bits(sample);
    }
    return acted;
}

// What a line filter (count_lines) does with a line, once its phrases are found.
enum class line_fate : std::uint8_t {
    counted,  // it is counted
    skipped,  // it is not counted; the next line is
    ends,     // it is not counted, and the lines end before it
};

// The line's fate through a Lines that filters (Lines::filters), else counted.
template <class Lines>
TALVOR_INLINE line_fate fate_of(Lines& lines, std::string_view line, const phrase_matches& found) {
    if constexpr (Lines::filters)
        return lines.filter(line, found);
    else
        return line_fate::counted;
}

// The loop of count_lines for each pass (phrase_dispatch.h chooses).
struct counting_loop {
#if TALVOR_HAVE_AVX2_PATH
    template <class Lines>
    __attribute__((target("avx2"))) static void wide(Lines& lines) {
        std::string_view line;
        std::uint64_t marked[2];
        while (lines.next(line)) {
            const phrase_search::line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()),
                                                  static_cast<int>(line.size())};
            const phrase_matches found = lines.candidates(line, marked) ? phrase_search::find_marked_wide(bytes, marked)
                                                                        : phrase_search::find_padded_wide(bytes);
            const line_fate fate = fate_of(lines, line, found);
            if (fate == line_fate::ends) break;
            if (fate == line_fate::counted) lines.counted(line, apply_matches<Lines::for_report>(lines.stats, line, found));
        }
    }
#endif

#if TALVOR_HAVE_NEON_PATH
    template <class Lines>
    static void padded(Lines& lines) {
        std::string_view line;
        std::uint64_t marked[2];
        while (lines.next(line)) {
            const phrase_search::line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()),
                                                  static_cast<int>(line.size())};
            const phrase_matches found = lines.candidates(line, marked) ? phrase_search::find_marked_neon(bytes, marked)
                                                                        : phrase_search::find_padded_neon(bytes);
            const line_fate fate = fate_of(lines, line, found);
            if (fate == line_fate::ends) break;
            if (fate == line_fate::counted) lines.counted(line, apply_matches<Lines::for_report>(lines.stats, line, found));
        }
    }
#else
    template <class Lines>
    static void padded(Lines& lines) {
        std::string_view line;
        while (lines.next(line)) {
            if constexpr (Lines::filters) {
                const phrase_matches found = find_phrases_padded(line);
                const line_fate fate = lines.filter(line, found);
                if (fate == line_fate::ends) break;
                if (fate == line_fate::counted)
                    lines.counted(line, apply_matches<Lines::for_report>(lines.stats, line, found));
            } else {
                lines.counted(line, count_padded_line<Lines::for_report>(lines.stats, line));
            }
        }
    }
#endif
};

// Counts each line that `lines.next(line)` hands out (each may be read up to
// line_padding bytes past its end) into `lines.stats`, and hands it back with what
// acted to `lines.counted(line, acted)`, until next() is false. Where
// `lines.candidates(line, marked)` is true, it has set the positions of the line where
// an anchor may start (as find_marked_wide takes them), found beforehand for a whole
// block of lines. Where Lines::filters, `lines.filter(line, found)` decides each line's
// fate from the phrases found in it (line_fate) before it is counted. Built for AVX2
// where the processor has it, with next(), filter() and counted() inlined into the same
// function as the pass, so that the finder's tables stay in registers from line to line.
template <class Lines>
void count_lines(Lines& lines) {
    phrase_search::run_line_loop<counting_loop>(lines);
}

}  // namespace talvor::line_rules
