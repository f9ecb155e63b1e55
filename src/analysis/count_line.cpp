#include "analysis/count_line.h"

#include <cstddef>

#include "analysis/calendar.h"
#include "analysis/call_fields.h"
#include "analysis/phrase_finder.h"
#include "analysis/phrase_search.h"
#include "analysis/sample_rate.h"

namespace talvor {

namespace {

[[gnu::noinline]] void capture_caller(call_stats& stats, std::string_view line) {
    // The first "#" of the line: the phrase's own unless an earlier one stands before it.
    stats.caller_number.assign(piece_at(line, line.find('#') + 1, 8));
}

[[gnu::noinline]] void capture_call_time(call_stats& stats, std::string_view line, std::size_t at) {
    const fixed_text<8> date_before = stats.last_date;
    stats.last_time.assign(piece_at(line, at + call_time_offset, call_field_length));
    stats.last_date.assign(piece_at(line, at + call_date_offset, call_field_length));
    if (!stats.have_first_call) {
        stats.first_date = stats.last_date;
        stats.first_time = stats.last_time;
        stats.have_first_call = true;
    } else if (stats.last_date == date_before) {
        return;  // the same day: the same span
    }
    stats.day_span = days_between(stats.first_date.view(), stats.last_date.view());
}

// Every matching rule acts, in table order: the caller number and the call time first
// (rules 0 and 1), then one counter each.
[[gnu::always_inline]] inline rules_acted apply_matches(call_stats& stats, std::string_view line,
                                                        const phrase_matches& found) {
    if ((found.low & 0b11) != 0) [[unlikely]] {
        if (found.low & 1) capture_caller(stats, line);
        if (found.low & 2) capture_call_time(stats, line, static_cast<std::size_t>(found.called_at));
    }
    auto act = [&](int r) {
        const phrase_rule& rule = phrase_rules[static_cast<std::size_t>(r)];
        bump(stats.counts[rule.counter]);
        if (rule.sets_class != speed_class::none) stats.speed_class = rule.sets_class;
    };
    for (std::uint64_t bits = found.low & ~std::uint64_t{0b10}; bits != 0; bits &= bits - 1)
        act(__builtin_ctzll(bits));
    for (std::uint64_t bits = found.high; bits != 0; bits &= bits - 1) act(64 + __builtin_ctzll(bits));
    rules_acted acted{found.low, found.high};
    if (sample_rate(stats, line, found.first_bps)) acted.high |= std::uint64_t{1} << (transfer_line_bit - 64);
    return acted;
}

}  // namespace

rules_acted count_line(call_stats& stats, std::string_view line) {
    return apply_matches(stats, line, find_phrases(line));
}

#if TALVOR_HAVE_AVX2_PATH
namespace {

// The pass, the verification and the rules in one function, for the read loop.
__attribute__((target("avx2"))) rules_acted count_padded_wide(call_stats& stats, std::string_view line) {
    const phrase_search::line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()),
                                          static_cast<int>(line.size())};
    return apply_matches(stats, line, phrase_search::find_padded_wide(bytes));
}

const bool wide_scan = wide_finder_available();

}  // namespace
#endif

rules_acted count_padded_line(call_stats& stats, std::string_view line) {
#if TALVOR_HAVE_AVX2_PATH
    if (wide_scan) [[likely]]
        return count_padded_wide(stats, line);
#endif
    return count_line(stats, line);
}

}  // namespace talvor
