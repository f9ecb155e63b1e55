#include "screen/live_screen.h"

#include <cstring>
#include <limits>

#include "analysis/wrapping_add.h"

#include "screen/averages.h"
#include "screen/number_run.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/rate_line.h"

namespace talvor {

namespace {


// The quotients of the counters from `averaged` on up to `counts`, over the span the
// shadow's averages were last written with. A counter that passed the largest 32-bit
// number jumps from its largest quotient to its smallest, unless the divisor is 1 or -1.
void bring_averages_up_to(live_screen& live, const averaged_counts& counts) {
    const std::int32_t divisor = averages_divisor(live.averaged_span);
    const int step = divisor > 0 ? 1 : -1;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::int32_t from = live.averaged[k], to = counts[k];
        if (from == to) continue;
        const std::uint32_t grown = wrapping_distance(from, to);
        const bool wrapped = static_cast<std::int64_t>(from) + grown > std::numeric_limits<std::int32_t>::max();
        const std::int32_t q_from = per_day_average(from, divisor), q_to = per_day_average(to, divisor);
        if (wrapped && divisor != 1 && divisor != -1) {
            const int covered = write_number_run(live.shadow, cells::per_day_averages[k],
                                                 per_day_average(std::numeric_limits<std::int32_t>::min(), divisor),
                                                 q_to, step, 4);
            write_number_run(live.shadow, cells::per_day_averages[k], q_from,
                             per_day_average(std::numeric_limits<std::int32_t>::max(), divisor), step, 4, covered);
        } else if (q_from != q_to) {
            write_number_run(live.shadow, cells::per_day_averages[k], q_from, q_to, step, 4);
        }
        live.averaged[k] = to;
    }
}

// A number the averages' "%-4d" writes as four characters, padding included.
bool four_wide(std::int32_t quotient) { return number_length(quotient, 4) == 4; }

// Whether bring_averages_up_to(live, counts) writes only numbers of four characters.
bool brought_up_four_wide(const live_screen& live, const averaged_counts& counts) {
    const std::int32_t divisor = averages_divisor(live.averaged_span);
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const std::int32_t from = live.averaged[k], to = counts[k];
        if (from == to) continue;
        const std::uint32_t grown = wrapping_distance(from, to);
        if (static_cast<std::int64_t>(from) + grown > std::numeric_limits<std::int32_t>::max()) return false;
        // The run goes from one quotient to the other: none is longer than both ends.
        if (!four_wide(per_day_average(from, divisor)) || !four_wide(per_day_average(to, divisor))) return false;
    }
    return true;
}

bool written_four_wide(const averaged_counts& counts, std::int32_t span) {
    const std::int32_t divisor = averages_divisor(span);
    for (const std::int32_t count : counts)
        if (!four_wide(per_day_average(count, divisor))) return false;
    return true;
}

// The averages as the line just counted leaves them, over a span they were not written
// with before (or for the first time).
void write_averages(live_screen& live, const averaged_counts& counts, std::int32_t span) {
    live.averaged = counts;
    live.averaged_span = span;
    live.averages_pending = false;
    const std::int32_t divisor = averages_divisor(span);
    for (std::size_t k = 0; k < cells::per_day_averages.size(); ++k) {
        const std::int32_t q = per_day_average(live.averaged[k], divisor);
        write_number_run(live.shadow, cells::per_day_averages[k], q, q, 1, 4);
    }
}

// Blanks the first `columns` of a cell (all of it by default), each position keeping its
// attribute. A counter's cell reaches into the label after it: only what its number
// covered is blanked.
void blank_cell(console& con, const screen_cell& c, int columns = screen_columns) {
    const int width = c.right - c.left + 1;
    blank_text(con, c.left, c.row, columns < width ? columns : width);
}

// The cells of live_screen::owed, in its order.
constexpr std::array<screen_cell, 4> owing_cells = {cells::caller_number, cells::last_date, cells::last_time,
                                                    cells::door_line_area};

// The high bit of each byte of `w` that is "\r" or "\n" (and maybe of bytes above one).
std::uint64_t line_control_bits(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const std::uint64_t cr = w ^ (ones * '\r'), lf = w ^ (ones * '\n');
    return (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
}

// Whether `text` holds a "\r" or a "\n": eight bytes at a time, then the rest.
bool has_line_control(std::string_view text) {
    std::uint64_t found = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        found |= line_control_bits(w);
    }
    if (i < text.size()) {  // the rest, the bytes past the end not looked at
        std::uint64_t w = 0;
        std::memcpy(&w, text.data() + i, text.size() - i);
        found |= line_control_bits(w) & ~(~std::uint64_t{0} << (8 * (text.size() - i)));
    }
    return found != 0;
}

void pay(console& shadow, const screen_cell& c, owed_text& o) {
    if (!o.owed) return;
    const std::uint8_t attr = shadow.model.attr;
    textattr(shadow, o.attr);
    select_cell(shadow, c);
    put_text(shadow, std::string_view(o.bytes, o.size));
    textattr(shadow, attr);
    o.owed = false;
}

// Writes `text` into cell k of `con`, or owes it there. A text owed is written as
// put_text writes it when the text stays left of the window's right column and holds
// no "\r" or "\n"; a later one at least as long covers it whole.
void write_or_owe(console& con, owed_texts& owed, std::size_t k, std::string_view text) {
    const screen_cell& c = owing_cells[k];
    owed_text& o = owed[k];
    const std::size_t width = static_cast<std::size_t>(c.right - c.left + 1);
    const bool plain = text.size() < width && text.size() < sizeof o.bytes && !has_line_control(text);
    if (o.owed && (!plain || text.size() < o.size)) pay(con, c, o);
    if (!plain) {
        select_cell(con, c);
        put_text(con, text);
        return;
    }
    if (!text.empty()) std::memcpy(o.bytes, text.data(), text.size());
    o.size = static_cast<std::uint8_t>(text.size());
    o.attr = con.model.attr;
    o.owed = true;
}

// The same for a record's text of at most eight characters, read as one word.
[[gnu::always_inline]] inline void write_or_owe(console& con, owed_texts& owed, std::size_t k,
                                                const fixed_text<8>& text) {
    static_assert(sizeof text.data >= 8);
    static_assert(cells::caller_number.right - cells::caller_number.left + 1 > 8 &&
                      cells::last_date.right - cells::last_date.left + 1 > 8 &&
                      cells::last_time.right - cells::last_time.left + 1 > 8,
                  "eight characters stay left of the window's right column");
    owed_text& o = owed[k];
    std::uint64_t w;
    std::memcpy(&w, text.data, sizeof w);
    const std::uint64_t in_text = text.size >= 8 ? ~std::uint64_t{0} : ~(~std::uint64_t{0} << (8 * text.size));
    if ((line_control_bits(w) & in_text) != 0) [[unlikely]] {
        write_or_owe(con, owed, k, text.view());
        return;
    }
    if (o.owed && text.size < o.size) pay(con, owing_cells[k], o);
    std::memcpy(o.bytes, &w, sizeof w);
    o.size = text.size;
    o.attr = con.model.attr;
    o.owed = true;
}

// Makes the averages' write that was put off.
void write_pending_averages(live_screen& live) {
    if (live.averages_pending) write_averages(live, live.averaged, live.averaged_span);
}

}  // namespace

averaged_counts averaged_of(const call_stats& stats) {
    return {stats.counts[counter::callers], stats.counts[counter::downloads], stats.counts[counter::doors_run]};
}

averaged_counts averaged_before(const call_stats& stats, const line_changes& changes) {
    averaged_counts before = averaged_of(stats);
    const bool counted[3] = {changes.counted_caller, changes.counted_download, changes.counted_door};
    for (std::size_t k = 0; k < before.size(); ++k)
        if (counted[k]) before[k] = wrapping_add(before[k], -1);
    return before;
}

void start_live_screen(live_screen& live, const console& con, const call_stats& stats) {
    live = live_screen{};
    live.shadow.model = con.model;
    live.shown = stats.counts;
    live.shown_line = wrapping_add(stats.line_number, -1);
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

void note_line_texts(console& con, owed_texts& owed, const call_stats& stats, const line_changes& changes,
                     std::string_view line) {
    // As paint_line_texts writes them, in its order; the order matters only where one
    // of them is not owed.
    if (changes.caller_number) write_or_owe(con, owed, 0, stats.caller_number);
    if (changes.call_time) {
        write_or_owe(con, owed, 1, stats.last_date);
        write_or_owe(con, owed, 2, stats.last_time);
    }
    if (changes.door_line) write_or_owe(con, owed, 3, line);
}

void pay_owed_texts(console& con, owed_texts& owed) {
    for (std::size_t k = 0; k < owing_cells.size(); ++k) pay(con, owing_cells[k], owed[k]);
}

void settle_shadow(live_screen& live, const call_stats& stats) {
    pay_owed_texts(live.shadow, live.owed);
    if (live.rate_line_owed) {
        blank_cell(live.shadow, cells::rate_line);
        show_rate_line(live.shadow, stats);
        live.rate_line_owed = false;
    }
}

void note_line(live_screen& live, const call_stats& stats, const line_changes& changes, std::string_view line) {
    note_line_texts(live.shadow, live.owed, stats, changes, line);
    // Owed at every transfer line that changed it; written when the shadow is next read.
    if (changes.rate_line) live.rate_line_owed = true;
    if (!live.started || (changes.call_time && stats.day_span != live.averaged_span)) {
        note_averages(live, averaged_before(stats, changes), averaged_of(stats), stats.day_span);
    }
}

void note_averages(live_screen& live, const averaged_counts& before,
                   const averaged_counts& after, std::int32_t span) {
    if (live.started && span == live.averaged_span) return;
    // Up to the line before this one over the old span, then this line's over the new.
    // Where every number of that is four characters, the last covers all the others
    // leave: it alone is made, when the cells are next needed.
    if ((!live.started || brought_up_four_wide(live, before)) && written_four_wide(after, span)) {
        live.started = true;
        live.averaged = after;
        live.averaged_span = span;
        live.averages_pending = true;
        return;
    }
    if (live.started) {
        write_pending_averages(live);
        bring_averages_up_to(live, before);
    }
    live.started = true;
    write_averages(live, after, span);
}

void note_put_back(console& con, live_screen& live, const call_stats& stats, bool rates_changed) {
    if (!live.started) return;  // nothing has been painted yet
    settle_shadow(live, stats);  // the rates put back, if they changed, are written below
    for (std::size_t k = 0; k < counter_count; ++k) {
        const auto id = static_cast<counter>(k);
        if (stats.counts[id] == live.shown[id]) continue;
        blank_cell(con, cells::counters[k], number_length(live.shown[id], 0));
        // The next paint writes the one value into the blank cell; a counter back at 0
        // (the record's first value) was never written, and its cell stays blank.
        live.shown[id] = stats.counts[id] == 0 ? 0 : wrapping_add(stats.counts[id], -1);
    }
    // The dropped lines' caller number; no date or time, as the lines that give one
    // decide their call and are counted only when it counts.
    blank_cell(live.shadow, cells::caller_number);
    line_changes texts;
    texts.caller_number = true;
    paint_line_texts(live.shadow, stats, texts, {});
    if (rates_changed) {
        blank_cell(live.shadow, cells::rate_line);
        show_rate_line(live.shadow, stats);
    }
    put_back_averages(live, averaged_of(stats), stats.day_span);
}

void put_back_averages(live_screen& live, const averaged_counts& counts, std::int32_t span) {
    write_pending_averages(live);
    // The averages' shadow needs writing again only where it is ahead of the record: one
    // that is behind is brought up to it at the next paint.
    bool ahead = live.averaged_span != span;
    for (std::size_t k = 0; k < counts.size(); ++k) ahead = ahead || live.averaged[k] > counts[k];
    if (!ahead) return;
    const std::int32_t divisor = averages_divisor(live.averaged_span);
    for (std::size_t k = 0; k < cells::per_day_averages.size(); ++k)
        blank_cell(live.shadow, cells::per_day_averages[k], number_length(per_day_average(live.averaged[k], divisor), 4));
    write_averages(live, counts, span);
}

void paint_live_screen(console& con, live_screen& live, const call_stats& stats, std::int64_t position) {
    if (!live.started) return;
    // In the order of the painting after every line, whose last write (the doors per day)
    // leaves the window and cursor.
    show_progress(con, progress_percent(position, stats.log_length));
    const std::int32_t last_line = wrapping_add(stats.line_number, -1);
    if (last_line != live.shown_line) {
        write_number_run(con, cells::line_number, wrapping_add(live.shown_line, 1), last_line, 1, 0);
        live.shown_line = last_line;
    }
    for (std::size_t k = 0; k < counter_count; ++k) {
        const auto id = static_cast<counter>(k);
        if (stats.counts[id] == live.shown[id]) continue;
        write_number_run(con, cells::counters[k], wrapping_add(live.shown[id], 1), stats.counts[id], 1, 0);
        live.shown[id] = stats.counts[id];
    }
    show_free_memory(con, farcoreleft(con));
    settle_shadow(live, stats);
    write_pending_averages(live);
    bring_averages_up_to(live, averaged_of(stats));
    for (const screen_cell& c : cells::traced) copy_cells(con, live.shadow.model, c.left, c.row, c.right - c.left + 1);
    place_after_number(con, cells::doors_per_day,
                       per_day_average(stats.counts[counter::doors_run], averages_divisor(live.averaged_span)), 4);
}

}  // namespace talvor
