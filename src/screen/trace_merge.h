// The screen traces of a part of the log counted on its own (by another thread), on a
// console of its own, and how they go over those of the parts before it: the traced
// cells (cells::traced) as its lines wrote them, and the per-day averages at each change
// of the call date. With the record of every part merged, the live screen's shadow then
// holds what noting every line one after another leaves.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "console/console.h"
#include "record/call_stats.h"
#include "record/line_changes.h"
#include "screen/cell_map.h"
#include "screen/live_screen.h"

namespace talvor {

// Where a line changes the call date: the counters of the per-day averages as the part
// had counted them before the line and after it, and the date it left.
struct date_change {
    averaged_counts before{};
    averaged_counts after{};
    fixed_text<8> last_date;
};

// A traced cell the part's lines did not write.
inline constexpr cell unwritten_cell{0, 0};
// Every traced cell's columns, one cell after another in the order of cells::traced.
inline constexpr int traced_columns = [] {
    int columns = 0;
    for (const screen_cell& c : cells::traced) columns += c.right - c.left + 1;
    return columns;
}();

struct part_traces {
    bool has_counted_line = false;
    averaged_counts after_first_line{};  // after its first counted line
    std::vector<date_change> date_changes;
    bool has_transfer_line = false;  // the rate line was written
    // Through a date window: the last call put back before the caller number was written
    // again, and the number it shows then: the part's own, or, where no call of the part
    // counted before it, that of the parts before it.
    bool caller_put_back = false;
    bool caller_from_earlier = false;
    fixed_text<8> caller_number;
    // The counts a put back before the part's first change of date went back to.
    std::optional<averaged_counts> first_put_back;
    std::array<cell, traced_columns> written{};  // the traced cells, unwritten_cell where not written
};

// Before the part's first line: no traced cell of `con` written yet.
void start_part_traces(console& con, part_traces& traces);

// A change of the call date at the line just counted, which made `changes`. A part
// keeps every one: the chunks a part is read from are small (parallel_scan.h), so the
// changes a part can hold are few, however long the log.
void note_date_change(part_traces& traces, const call_stats& stats, const line_changes& changes);

// After a counted line that leaves traces, written on `con` (or owed there) by note_line_texts.
// Inline, as the read loop calls it at every call line.
inline void note_part_line(part_traces& traces, const call_stats& stats, const line_changes& changes) {
    const std::vector<date_change>& noted = traces.date_changes;
    if (!changes.call_time || (!noted.empty() && stats.last_date == noted.back().last_date)) [[likely]]
        return;
    note_date_change(traces, stats, changes);
}

// The first counted line of the part has just been counted.
void note_first_part_line(part_traces& traces, const call_stats& stats);

// A call put back (date_window.h) in the part painted on `con`, with what putting it back
// writes on the live screen: the caller number, of `stats` where `call_kept_before`,
// else of the parts before; the rate line where `rates_changed`; the averages.
void note_part_put_back(console& con, part_traces& traces, const call_stats& stats, bool rates_changed,
                        bool call_kept_before);

// After the part's last line: what its lines wrote into the traced cells of `con`.
void finish_part_traces(part_traces& traces, const console& con, const call_stats& stats);

// The part's traces over those of the parts before it. `earlier`: the merged record before
// the part, `total`: after it; `first`: the part has the first counted line.
void merge_part_traces(live_screen& live, const call_stats& earlier, const call_stats& total,
                       const part_traces& traces, bool first);

}  // namespace talvor
