// The live cells of the status screen during the scan, painted from the record when the
// driver asks (a frame is due, a key is handled, the scan ends) and then exactly as
// painting every cell after every line would have left them: cells, window and cursor.
//
// Progress, line number, counters and free memory are decided by the record alone: a
// counter's cell (and the line number's) by the run of values it took since the last
// paint, which only matters past the largest 32-bit number. The cells of cells::traced
// (the caller number, call date and time, the door echo, the rate line and the per-day
// averages) keep traces of earlier texts (a shorter one leaves the tail of a longer one):
// they are painted into a shadow at the lines that change them (or owed there until it is
// next read, where the last text covers the earlier ones), and copied from there.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "record/call_stats.h"
#include "record/line_changes.h"

namespace talvor {

// The three counters of the per-day averages: callers, downloads, doors run.
using averaged_counts = std::array<std::int32_t, 3>;
averaged_counts averaged_of(const call_stats& stats);
// The same before the line just counted, which made `changes`.
averaged_counts averaged_before(const call_stats& stats, const line_changes& changes);

// A text a cell of the shadow still owes: written there when the shadow is next read.
// Only a text that leaves the cursor on its row is owed, and only the last of a run of
// texts each at least as long as the one before: it covers the others whole.
struct owed_text {
    char bytes[40];
    std::uint8_t size = 0;
    std::uint8_t attr = 0;
    bool owed = false;
};
// The caller number, call date, call time and door echo, in that order.
using owed_texts = std::array<owed_text, 4>;

struct live_screen {
    console shadow;              // the trace-keeping cells, as painting every line leaves them
    // The caller number, call date, call time and door echo the shadow still owes.
    owed_texts owed{};
    // The rate line owes the text of the record's rates: every text ends in blanks and is
    // at most one character shorter than the one before, so the last alone shows over blanks.
    bool rate_line_owed = false;
    counter_array shown;         // each counter's cell shows the values up to this one
    std::int32_t shown_line = 0; // the line-number cell shows the numbers up to this one
    // The averages' cells show the quotients of their counters up to these, over this span.
    averaged_counts averaged{};
    std::int32_t averaged_span = 0;
    // The averages' shadow cells are still to be written with `averaged` over
    // `averaged_span`: the writes since they were last written were of at most four
    // characters each, which the last of them covers whole, so only it needs making.
    bool averages_pending = false;
    bool started = false;  // a line has been counted
};

// Writes what the line changed of the caller number, call date and time and the door
// echo, as painting the line writes them.
void paint_line_texts(console& con, const call_stats& stats, const line_changes& changes, std::string_view line);

// The same written into `con` or owed there in `owed`, as the shadow of the live screen
// owes them: `con` shows what paint_line_texts leaves once pay_owed_texts has paid them.
void note_line_texts(console& con, owed_texts& owed, const call_stats& stats, const line_changes& changes,
                     std::string_view line);
void pay_owed_texts(console& con, owed_texts& owed);

// Writes what the shadow still owes into it, before anything reads it; `stats` is the
// record as the last line noted left it (or one with the same rates).
void settle_shadow(live_screen& live, const call_stats& stats);

// After the status screen is painted, before the first line.
void start_live_screen(live_screen& live, const console& con, const call_stats& stats);

// After the first line and after every line whose changes leave traces; harmless after
// any other line.
void note_line(live_screen& live, const call_stats& stats, const line_changes& changes, std::string_view line);

// The per-day averages' shadow at a line that changed the day span to `span` (or at the
// first line): up to the counts `before` the line over the span they were written with,
// then the line's own, `after`, over the new one. note_line does this itself; lines
// counted elsewhere (by another thread) are noted this way, at each such line.
void note_averages(live_screen& live, const averaged_counts& before, const averaged_counts& after,
                   std::int32_t span);

// After the record was put back as it stood earlier (a call outside the date window):
// each cell whose value went back is blanked, and shows the value the record holds now
// once it is painted (a counter back at 0 stays blank, as it was never written), without
// the traces of the values it showed before (a smaller number written over a larger one
// would leave a wrong figure).
// `rates_changed`: the lines dropped changed a rate class, so they wrote the rate line.
void note_put_back(console& con, live_screen& live, const call_stats& stats, bool rates_changed);

// The per-day averages' part of note_put_back, the record put back to `counts` over `span`.
void put_back_averages(live_screen& live, const averaged_counts& counts, std::int32_t span);

// Paints every live cell from the record; `position` is the log's position after the
// line last read. Nothing is painted before the first line.
void paint_live_screen(console& con, live_screen& live, const call_stats& stats, std::int64_t position);

}  // namespace talvor
