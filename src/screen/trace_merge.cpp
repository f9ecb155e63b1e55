#include "screen/trace_merge.h"

#include "analysis/calendar.h"
#include "analysis/wrapping_add.h"
#include "screen/paint.h"
#include "screen/rate_line.h"

namespace talvor {

namespace {

// A part's counts after the counts of the parts before it.
averaged_counts after_earlier(const averaged_counts& earlier, const averaged_counts& part) {
    return {wrapping_add(earlier[0], part[0]), wrapping_add(earlier[1], part[1]), wrapping_add(earlier[2], part[2])};
}

// The written cells of `written` over what `con` shows, each run of them in one store.
void lay_written(console& con, const std::array<cell, traced_columns>& written) {
    const cell* from = written.data();
    for (const screen_cell& c : cells::traced) {
        const int width = c.right - c.left + 1;
        for (int i = 0; i < width;) {
            int end = i;
            while (end < width && !(from[end] == unwritten_cell)) ++end;
            put_cells(con, c.left + i, c.row, from + i, end - i);
            i = end + 1;
        }
        from += width;
    }
}

}  // namespace

void start_part_traces(console& con, part_traces& traces) {
    traces.has_counted_line = false;
    traces.date_changes.clear();
    traces.has_transfer_line = false;
    traces.caller_put_back = traces.caller_from_earlier = false;
    traces.first_put_back.reset();
    traces.written.fill(unwritten_cell);
    const cell* from = traces.written.data();
    for (const screen_cell& c : cells::traced) {
        const int width = c.right - c.left + 1;
        put_cells(con, c.left, c.row, from, width);
        from += width;
    }
}

void note_date_change(part_traces& traces, const call_stats& stats, const line_changes& changes) {
    traces.date_changes.push_back({averaged_before(stats, changes), averaged_of(stats), stats.last_date});
}

void note_first_part_line(part_traces& traces, const call_stats& stats) {
    traces.has_counted_line = true;
    traces.after_first_line = averaged_of(stats);
}

void note_part_put_back(console& con, part_traces& traces, const call_stats& stats, bool rates_changed,
                        bool call_kept_before) {
    // The caller number is written whole at the merge; what the part writes after it goes over it.
    std::array<cell, cells::caller_number.right - cells::caller_number.left + 1> unwritten;
    unwritten.fill(unwritten_cell);
    put_cells(con, cells::caller_number.left, cells::caller_number.row, unwritten.data(),
              static_cast<int>(unwritten.size()));
    traces.caller_put_back = true;
    traces.caller_from_earlier = !call_kept_before;
    traces.caller_number = stats.caller_number;
    traces.has_transfer_line = traces.has_transfer_line || rates_changed;
    if (traces.date_changes.empty() && !traces.first_put_back) traces.first_put_back = averaged_of(stats);
}

void finish_part_traces(part_traces& traces, const console& con, const call_stats& stats) {
    traces.has_transfer_line = traces.has_transfer_line || stats.have_transfer_line;
    cell* to = traces.written.data();
    for (const screen_cell& c : cells::traced)
        for (int x = c.left; x <= c.right; ++x) *to++ = con.model.at(x, c.row);
}

void merge_part_traces(live_screen& live, const call_stats& earlier, const call_stats& total,
                       const part_traces& traces, bool first) {
    settle_shadow(live, earlier);
    // The per-day averages: the first line of the log writes them over a span of 0 (its
    // date, if it has one, is the first and the last); then each change of the span
    // writes them up to the line before it and for the line itself.
    const averaged_counts before_part = averaged_of(earlier);
    if (first) {
        note_averages(live, {}, traces.after_first_line, 0);
        // Only the first call of the run, put back, leaves the averages ahead of the record.
        if (traces.first_put_back)
            put_back_averages(live, after_earlier(before_part, *traces.first_put_back), earlier.day_span);
    }
    fixed_text<8> first_date = earlier.first_date;
    bool have_first_call = earlier.have_first_call;
    for (const date_change& change : traces.date_changes) {
        if (!have_first_call) first_date = change.last_date;
        have_first_call = true;
        note_averages(live, after_earlier(before_part, change.before), after_earlier(before_part, change.after),
                      days_between(first_date.view(), change.last_date.view()));
    }

    // The texts the part's lines wrote over what the shadow shows, after the caller number
    // its last put back wrote.
    if (traces.caller_put_back) {
        select_cell(live.shadow, cells::caller_number);
        blank_text(live.shadow, cells::caller_number.left, cells::caller_number.row,
                   cells::caller_number.right - cells::caller_number.left + 1);
        put_text(live.shadow, (traces.caller_from_earlier ? earlier.caller_number : traces.caller_number).view());
    }
    lay_written(live.shadow, traces.written);

    // The rate line as its last writing leaves it: the text, then blanks to the end of
    // the row. Every text ends in three blanks and is at most one character shorter than
    // the one before (one sample changes one average, which loses at most one digit
    // inside its window), so what longer texts left past it is blanks, as is the row
    // before the first one.
    if (traces.has_transfer_line) {
        select_cell(live.shadow, cells::rate_line);
        clrscr(live.shadow);
        show_rate_line(live.shadow, total);
    }
}

}  // namespace talvor
