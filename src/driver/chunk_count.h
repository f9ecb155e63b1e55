// One chunk of the log counted on its own, as if it were the whole log, with what is
// needed to add it to the count of the chunks before it: the merge gives the record
// (analysis/count_merge.h) and the cells that keep traces of earlier writes
// (screen/trace_merge.h) that counting the lines one after another gives.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/count_merge.h"
#include "analysis/date_window.h"
#include "analysis/report_parts.h"
#include "console/console.h"
#include "driver/log_chunks.h"
#include "driver/log_reader.h"
#include "record/call_stats.h"
#include "screen/live_screen.h"
#include "screen/trace_merge.h"

namespace talvor {

struct chunk_count {
    counted_part counted;  // the record, counted from the initial one
    part_traces traces;    // what its lines wrote into the traced cells
    report_part report;    // the report's series, when a report is made
    std::int64_t position = 0;  // the log position after its last line (its start, without one)
    // Through a date window: where its calls end, and those of the next chunk begin. Its
    // last call is left open (the merge settles it where the next call begins, as the
    // read loop does): how far the filter had got with it, and the part as it stood
    // where it began.
    std::int64_t calls_end = 0;
    call_filter::call open_call = call_filter::call::none_yet;
    counted_part before_open_call;
    reader_end end = reader_end::none;
    int error = 0;  // errno of the read that failed, when one did
    // False where its counting ran out of memory: the read loop counts the log from the
    // chunk's start on.
    bool complete = true;
};

// What a thread needs to count chunks: a console of its own whose cells the scan writes
// (nobody looks at it but for the traced cells) and a reader with a block of its own.
struct chunk_counter {
    console con;
    log_reader reader;
    // With a report, the shares its chunks keep their rows by name in (share_of), one per
    // thread, and buffers for them, given back once added up: the next chunk keeps its
    // names in them without growing them again.
    std::size_t name_shares = 1;
    std::vector<deferred_name_rows> spare_names;
    chunk_counter();
};

// Counts the lines of `chunk` of the log open as `fd` into `out`, with blocks of
// `block_size` bytes (a multiple of 64, at least 256); with `reporting`, its report's
// series too.
void count_chunk(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size, chunk_count& out,
                 bool reporting = false);

// The same through a date window, by whole calls (date_window.h): the calls that begin
// in the chunk, read on past its end to the next call's first line; the first chunk
// also takes the lines before the first call. Calls and chunks so agree: each chunk is
// counted as its calls are counted one after another, and merging them, each chunk's
// last call settled by the filter of the merge, gives the record of the window.
void count_chunk_in_window(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size,
                           const date_window& window, chunk_count& out, bool reporting = false);

// True when the text ends with this chunk (a Ctrl-Z, a read error, or the end of the
// file before the chunk's end): the chunks after it are not part of the text.
bool ends_text(const chunk_count& chunk);

// What the record does not hold of the lines merged so far.
struct merged_lines {
    std::uint32_t lines = 0;
    std::int64_t position = 0;  // the log position after the last of them
};

// Adds `chunk` to `total`, the record of every chunk before it, and brings the shadows
// of `live` up to date as noting each of its lines would. paint_live_screen then paints
// the screen as painting every line would leave it. With `report`, the chunk's report
// is added to it. Through a date window, `filter` holds the call left open by the chunks
// before: the chunk's first line, which begins a call, settles it first (the record put
// back where it does not count, as the read loop puts it back); the chunk's own last
// call is then the open one. A chunk keeps the rows by name of the calls it saw whole
// for later: with `names`, they are moved there (add_deferred_rows adds them in any
// order), without, added to `report` at once.
void merge_chunk(console& con, live_screen& live, call_stats& total, merged_lines& merged, chunk_count& chunk,
                 report_part* report = nullptr, call_filter* filter = nullptr,
                 std::vector<deferred_name_rows>* names = nullptr);

}  // namespace talvor
