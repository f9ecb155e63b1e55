// One chunk of the log counted on its own, as if it were the whole log, with what is
// needed to add it to the count of the chunks before it: the merge gives the record (and
// the cells that keep traces of earlier writes) that counting the lines one after
// another gives.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "driver/log_chunks.h"
#include "driver/log_reader.h"
#include "record/call_stats.h"
#include "screen/live_screen.h"

namespace talvor {

// The three counters of the per-day averages: callers, downloads, doors run.
using averaged_counts = std::array<std::int32_t, 3>;

// Where a line changes the call date: the counters of the per-day averages as the chunk
// had counted them before the line and after it, and the date it left.
struct date_change {
    averaged_counts before{};
    averaged_counts after{};
    fixed_text<8> last_date;
};

// The cells of row 2 and row 17 that the chunk's lines wrote (the caller number, the
// call date and time, the door-line echo) on a screen of their own; the others hold
// unwritten_cell.
inline constexpr cell unwritten_cell{0, 0};
struct written_cells {
    std::array<cell, screen_columns> row_2;
    std::array<cell, screen_columns> row_17;
};

struct chunk_count {
    call_stats stats;  // counted from the initial record
    std::uint32_t lines = 0;
    bool has_caller_line = false;  // a "CALLER #" line set stats.caller_number
    // Transfer samples of the lines before the chunk's first class-setting line, as each
    // class would take them, by speed_class (none unused): the class that the chunks
    // before this one leave decides which of them counts.
    std::array<rate_class, 5> before_first_class{};
    bool has_transfer_line = false;  // the rate line was written
    averaged_counts after_first_line{};
    std::vector<date_change> date_changes;
    written_cells cells;
    std::int64_t position = 0;  // the log position after its last line
    reader_end end = reader_end::none;
    int error = 0;  // errno of the read that failed, when one did
    // False where the chunk changes the call date more often than a chunk keeps (or its
    // counting ran out of memory): the read loop counts the log from its start on.
    bool complete = true;
};

// The most changes of the call date a chunk keeps: a real log changes it once a day.
inline constexpr std::size_t most_date_changes = 1024;

// What a thread needs to count chunks: a console of its own whose cells the scan writes
// (nobody looks at it but for the written cells) and a reader with a block of its own.
struct chunk_counter {
    console con;
    log_reader reader;
    chunk_counter();
};

// Counts the lines of `chunk` of the log open as `fd` into `out`, with blocks of
// `block_size` bytes (a multiple of 64, at least 256).
void count_chunk(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size, chunk_count& out);

// True when the text ends with this chunk (a Ctrl-Z, a read error, or the end of the
// file before the chunk's end): the chunks after it are not part of the text.
bool ends_text(const chunk_count& chunk);

// What the record does not hold of the lines merged so far.
struct merged_lines {
    std::uint32_t lines = 0;
    std::int64_t position = 0;  // the log position after the last of them
};

// Adds `chunk` to `total`, the record of every chunk before it, and brings the shadows
// of `live` up to date as noting each of its lines would: the written cells over the
// ones shown, the rate line, and the per-day averages at each change of the day span.
// paint_live_screen then paints the screen as painting every line would leave it.
void merge_chunk(live_screen& live, call_stats& total, merged_lines& merged, const chunk_count& chunk);

}  // namespace talvor
