#include "screen/live_screen.h"

#include <cstring>
#include <limits>

#include "screen/averages.h"
#include "screen/number_run.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/rate_line.h"

namespace talvor {

namespace {

constexpr std::array<const screen_cell*, 3> average_cells = {&cells::calls_per_day, &cells::downloads_per_day,
                                                             &cells::doors_per_day};
constexpr std::array<counter, 3> averaged_counters = {counter::callers, counter::downloads, counter::doors_run};
constexpr std::array<const screen_cell*, 5> trace_cells = {&cells::caller_number, &cells::last_date,
                                                           &cells::last_time, &cells::rate_line,
                                                           &cells::door_line_area};

// The quotients of the counters from `averaged` on up to `counts`, over the span the
// shadow's averages were last written with. A counter that passed the largest 32-bit
// number jumps from its largest quotient to its smallest, unless the divisor is 1 or -1.
void bring_averages_up_to(live_screen& live, const std::array<std::int32_t, 3>& counts) {
    const std::int32_t divisor = averages_divisor(live.averaged_span);
    const int step = divisor > 0 ? 1 : -1;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::int32_t from = live.averaged[k], to = counts[k];
        if (from == to) continue;
        const std::uint32_t grown = static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
        const bool wrapped = static_cast<std::int64_t>(from) + grown > std::numeric_limits<std::int32_t>::max();
        const std::int32_t q_from = per_day_average(from, divisor), q_to = per_day_average(to, divisor);
        if (wrapped && divisor != 1 && divisor != -1) {
            const int covered = write_number_run(live.shadow, *average_cells[k],
                                                 per_day_average(std::numeric_limits<std::int32_t>::min(), divisor),
                                                 q_to, step, 4);
            write_number_run(live.shadow, *average_cells[k], q_from,
                             per_day_average(std::numeric_limits<std::int32_t>::max(), divisor), step, 4, covered);
        } else if (q_from != q_to) {
            write_number_run(live.shadow, *average_cells[k], q_from, q_to, step, 4);
        }
        live.averaged[k] = to;
    }
}

std::array<std::int32_t, 3> averaged_counts(const call_stats& stats) {
    return {stats.counts[averaged_counters[0]], stats.counts[averaged_counters[1]],
            stats.counts[averaged_counters[2]]};
}

// The averages as the line just counted leaves them, over a span they were not written
// with before (or for the first time).
void write_averages(live_screen& live, const std::array<std::int32_t, 3>& counts, std::int32_t span) {
    live.averaged = counts;
    live.averaged_span = span;
    const std::int32_t divisor = averages_divisor(span);
    for (std::size_t k = 0; k < average_cells.size(); ++k) {
        const std::int32_t q = per_day_average(live.averaged[k], divisor);
        write_number_run(live.shadow, *average_cells[k], q, q, 1, 4);
    }
}

void copy_cell(console& con, const screen_model& from, const screen_cell& c) {
    screen_model& m = con.model;
    std::memcpy(&m.cells[c.row - 1][c.left - 1], &from.cells[c.row - 1][c.left - 1],
                sizeof(cell) * static_cast<std::size_t>(c.right - c.left + 1));
    m.damaged_rows |= 1u << (c.row - 1);
}

// Blanks the first `columns` of a cell (all of it by default), each position keeping its
// attribute. A counter's cell reaches into the label after it: only what its number
// covered is blanked.
void blank_cell(screen_model& m, const screen_cell& c, int columns = screen_columns) {
    for (int x = c.left; x <= c.right && x < c.left + columns; ++x) m.cells[c.row - 1][x - 1].ch = ' ';
    m.damaged_rows |= 1u << (c.row - 1);
}

}  // namespace

void start_live_screen(live_screen& live, const console& con, const call_stats& stats) {
    live = live_screen{};
    live.shadow.model = con.model;
    live.shown = stats.counts;
    live.shown_line = static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.line_number) - 1u);
}

void paint_line_texts(console& con, const call_stats& stats, const line_changes& changes, std::string_view line) {
    if (changes.caller_number) {
        select_cell(con, cells::caller_number);
        put_text(con, stats.caller_number.view());
    }
    if (changes.call_time) {
        select_cell(con, cells::last_date);
        put_text(con, stats.last_date.view());
        select_cell(con, cells::last_time);
        put_text(con, stats.last_time.view());
    }
    if (changes.door_line) {
        select_cell(con, cells::door_line_area);
        put_text(con, line);
    }
}

void note_line(live_screen& live, const call_stats& stats, const line_changes& changes, std::string_view line) {
    console& shadow = live.shadow;
    paint_line_texts(shadow, stats, changes, line);
    // Written for every transfer line; the same text again changes nothing.
    if (changes.rate_line) show_rate_line(shadow, stats);
    if (!live.started || (changes.call_time && stats.day_span != live.averaged_span)) {
        std::array<std::int32_t, 3> before = averaged_counts(stats);
        const bool counted[3] = {changes.counted_caller, changes.counted_download, changes.counted_door};
        for (std::size_t k = 0; k < before.size(); ++k)
            if (counted[k]) before[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(before[k]) - 1u);
        note_averages(live, before, averaged_counts(stats), stats.day_span);
    }
}

void note_averages(live_screen& live, const std::array<std::int32_t, 3>& before,
                   const std::array<std::int32_t, 3>& after, std::int32_t span) {
    if (live.started) {
        if (span == live.averaged_span) return;
        // Up to the line before this one over the old span, then this line's over the new.
        bring_averages_up_to(live, before);
    }
    live.started = true;
    write_averages(live, after, span);
}

void note_put_back(console& con, live_screen& live, const call_stats& stats, bool rates_changed) {
    if (!live.started) return;  // nothing has been painted yet
    for (std::size_t k = 0; k < counter_count; ++k) {
        const auto id = static_cast<counter>(k);
        if (stats.counts[id] == live.shown[id]) continue;
        blank_cell(con.model, cells::counters[k], number_length(live.shown[id], 0));
        // The next paint writes the one value into the blank cell; a counter back at 0
        // (the record's first value) was never written, and its cell stays blank.
        live.shown[id] =
            stats.counts[id] == 0 ? 0 : static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.counts[id]) - 1u);
    }
    // The dropped lines' caller number; no date or time, as the lines that give one
    // decide their call and are counted only when it counts.
    blank_cell(live.shadow.model, cells::caller_number);
    line_changes texts;
    texts.caller_number = true;
    paint_line_texts(live.shadow, stats, texts, {});
    if (rates_changed) {
        blank_cell(live.shadow.model, cells::rate_line);
        show_rate_line(live.shadow, stats);
    }
    // The averages' shadow needs writing again only where it is ahead of the record: one
    // that is behind is brought up to it at the next paint.
    const std::array<std::int32_t, 3> counts = averaged_counts(stats);
    bool ahead = live.averaged_span != stats.day_span;
    for (std::size_t k = 0; k < counts.size(); ++k) ahead = ahead || live.averaged[k] > counts[k];
    if (!ahead) return;
    const std::int32_t divisor = averages_divisor(live.averaged_span);
    for (std::size_t k = 0; k < average_cells.size(); ++k)
        blank_cell(live.shadow.model, *average_cells[k], number_length(per_day_average(live.averaged[k], divisor), 4));
    write_averages(live, counts, stats.day_span);
}

void paint_live_screen(console& con, live_screen& live, const call_stats& stats, std::int64_t position) {
    if (!live.started) return;
    // In the order of the painting after every line, whose last write (the doors per day)
    // leaves the window and cursor.
    show_progress(con, progress_percent(position, stats.log_length));
    const auto last_line = static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.line_number) - 1u);
    if (last_line != live.shown_line) {
        write_number_run(con, cells::line_number, static_cast<std::int32_t>(static_cast<std::uint32_t>(live.shown_line) + 1u),
                         last_line, 1, 0);
        live.shown_line = last_line;
    }
    for (std::size_t k = 0; k < counter_count; ++k) {
        const auto id = static_cast<counter>(k);
        if (stats.counts[id] == live.shown[id]) continue;
        write_number_run(con, cells::counters[k],
                         static_cast<std::int32_t>(static_cast<std::uint32_t>(live.shown[id]) + 1u), stats.counts[id],
                         1, 0);
        live.shown[id] = stats.counts[id];
    }
    for (const screen_cell* c : trace_cells) copy_cell(con, live.shadow.model, *c);
    show_free_memory(con, farcoreleft(con));
    bring_averages_up_to(live, averaged_counts(stats));
    for (const screen_cell* c : average_cells) copy_cell(con, live.shadow.model, *c);
    place_after_number(con, cells::doors_per_day,
                       per_day_average(stats.counts[counter::doors_run], averages_divisor(live.averaged_span)), 4);
}

}  // namespace talvor
