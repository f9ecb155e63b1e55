#include "analysis/scan_line.h"

#include <cstddef>

#include "analysis/counter_cell.h"
#include "analysis/phrase_finder.h"
#include "analysis/phrase_search.h"
#include "analysis/phrase_rules.h"
#include "screen/paint.h"

namespace talvor {

namespace {

// The digits last written for each counter of the record.
constinit thread_local counter_digits counter_cells[counter_count];

counter_digits& digits_of(counter c) { return counter_cells[static_cast<std::size_t>(c)]; }

// `text` from `from` on, at most `count` characters; empty where the line ends before.
std::string_view piece_at(std::string_view line, std::size_t from, std::size_t count) {
    return from < line.size() ? line.substr(from, count) : std::string_view{};
}

void count_caller(console& con, call_stats& stats, std::string_view line) {
    bump(stats.counts[counter::callers]);
    // The first "#" of the line: the phrase's own unless an earlier one stands before it.
    stats.caller_number.assign(piece_at(line, line.find('#') + 1, 8));
    select_cell(con, cells::caller_number);
    put_text(con, stats.caller_number.view());
    paint_counter(con, cells::callers, digits_of(counter::callers), stats.counts[counter::callers]);
}

void capture_call_time(console& con, call_stats& stats, std::string_view line, std::size_t at) {
    // " called at " is 11 characters; the time follows it, the date 4 characters later.
    stats.last_time.assign(piece_at(line, at + 11, 8));
    stats.last_date.assign(piece_at(line, at + 23, 8));
    select_cell(con, cells::last_date);
    put_text(con, stats.last_date.view());
    select_cell(con, cells::last_time);
    put_text(con, stats.last_time.view());
    if (!stats.have_first_call) {
        stats.first_date = stats.last_date;
        stats.first_time = stats.last_time;
        stats.have_first_call = true;
    }
}

void apply_rule(console& con, call_stats& stats, std::string_view line, const phrase_matches& found, int r) {
    if (r == caller_rule) return count_caller(con, stats, line);
    if (r == call_time_rule) return capture_call_time(con, stats, line, static_cast<std::size_t>(found.called_at));
    const phrase_rule& rule = phrase_rules[static_cast<std::size_t>(r)];
    std::int32_t& counter = stats.counts[rule.counter];
    bump(counter);
    if (rule.sets_class != speed_class::none) stats.speed_class = rule.sets_class;
    if (rule.door_letter) stats.door_line_pending = true;
    paint_counter(con, rule.cell, digits_of(rule.counter), counter);
}

}  // namespace

namespace {

[[gnu::always_inline]] inline void apply_matches(console& con, call_stats& stats, std::string_view line,
                                                 const phrase_matches& found) {
    if (!found.any() && !stats.door_line_pending) return;
    // Every matching rule acts, in table order.
    for (std::uint64_t bits = found.low; bits != 0; bits &= bits - 1)
        apply_rule(con, stats, line, found, __builtin_ctzll(bits));
    for (std::uint64_t bits = found.high; bits != 0; bits &= bits - 1)
        apply_rule(con, stats, line, found, 64 + __builtin_ctzll(bits));
    if (stats.door_line_pending) {
        stats.door_line_pending = false;
        select_cell(con, cells::door_line_area);
        put_text(con, line);
    }
}

}  // namespace

void scan_line(console& con, call_stats& stats, std::string_view line) {
    apply_matches(con, stats, line, find_phrases(line));
}

#if TALVOR_HAVE_AVX2_PATH
namespace {

// The pass, the verification and the rules in one function, for the read loop.
__attribute__((target("avx2"))) void scan_padded_wide(console& con, call_stats& stats, std::string_view line) {
    const phrase_search::line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()),
                                          static_cast<int>(line.size())};
    apply_matches(con, stats, line, phrase_search::find_padded_wide(bytes));
}

const bool wide_scan = wide_finder_available();

}  // namespace
#endif

void scan_padded_line(console& con, call_stats& stats, std::string_view line) {
#if TALVOR_HAVE_AVX2_PATH
    if (wide_scan) [[likely]]
        return scan_padded_wide(con, stats, line);
#endif
    scan_line(con, stats, line);
}

}  // namespace talvor
