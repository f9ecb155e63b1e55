#include "analysis/count_line.h"

#include <cstddef>
#include <cstring>

#include "analysis/call_fields.h"
#include "analysis/day_span.h"
#include "analysis/phrase_finder.h"
#include "analysis/line_rules.h"
#include "analysis/phrase_dispatch.h"
#include "analysis/sample_rate.h"

namespace talvor {

namespace {

std::uint64_t word_at(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Where the first "#" of the line stands (npos: nowhere), eight bytes a step: a short
// caller line has it in its first word.
std::size_t first_hash_mark(std::string_view line) {
    constexpr std::uint64_t ones = 0x0101010101010101u, marks = ones * '#';
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        const std::uint64_t x = word_at(line.data() + i) ^ marks;  // a zero byte where a "#" stands
        // The lowest bit set is the first zero byte's (a borrow only marks bytes above it).
        if (const std::uint64_t zero = (x - ones) & ~x & ones * 0x80; zero != 0)
            return i + static_cast<std::size_t>(__builtin_ctzll(zero)) / 8;
    }
    for (; i < line.size(); ++i)
        if (line[i] == '#') return i;
    return std::string_view::npos;
}

// Whether two texts of at most 8 characters are the same, without a call.
bool same_text(const fixed_text<8>& a, const fixed_text<8>& b) {
    static_assert(sizeof a.data >= 8);
    const std::uint64_t kept = a.size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * a.size)) - 1;
    return a.size == b.size && ((word_at(a.data) ^ word_at(b.data)) & kept) == 0;
}

}  // namespace

namespace line_rules {

void capture_caller(call_stats& stats, std::string_view line) {
    // The first "#" of the line: the phrase's own unless an earlier one stands before it.
    stats.caller_number.assign(piece_at(line, first_hash_mark(line) + 1, 8));
}

void capture_call_time(call_stats& stats, std::string_view line, std::size_t at) {
    const fixed_text<8> date_before = stats.last_date;
    stats.last_time.assign(piece_at(line, at + call_time_offset, call_field_length));
    stats.last_date.assign(piece_at(line, at + call_date_offset, call_field_length));
    stats.last_date_more.assign(piece_at(line, at + call_date_offset + call_field_length, call_date_more));
    if (!stats.have_first_call) {
        stats.first_date = stats.last_date;
        stats.first_date_more = stats.last_date_more;
        stats.first_time = stats.last_time;
        stats.have_first_call = true;
    } else if (same_text(stats.last_date, date_before)) {
        return;  // the same day: the same span
    }
    stats.day_span = days_of_calls(stats);
}

}  // namespace line_rules

using line_rules::apply_matches;

rules_acted count_line(call_stats& stats, std::string_view line) {
    return apply_matches(stats, line, find_phrases(line));
}

namespace {

template <bool for_report>
struct apply_found {
    TALVOR_INLINE rules_acted operator()(call_stats& stats, std::string_view line, const phrase_matches& found) const {
        return apply_matches<for_report>(stats, line, found);
    }
};

}  // namespace

template <bool for_report>
rules_acted count_padded_line(call_stats& stats, std::string_view line) {
    // The pass, the verification and the rules in one function, for the read loop.
    return phrase_search::use_padded_matches<apply_found<for_report>>(stats, line);
}
template rules_acted count_padded_line<true>(call_stats&, std::string_view);
template rules_acted count_padded_line<false>(call_stats&, std::string_view);

}  // namespace talvor
