// The log counted by several threads at once: cut into chunks (log_chunks.h), each
// counted on its own by whichever thread is free (chunk_count.h), the counts merged in
// file order by the calling thread. Gives the record and the status screen that reading
// the lines one after another gives.
#pragma once

#include <cstdint>

#include "analysis/date_window.h"
#include "driver/log_reader.h"
#include "driver/scan_consumers.h"

namespace talvor {

// Chunks of at least this many bytes pay for a thread of their own.
inline constexpr std::int64_t smallest_chunk = 1 << 20;
// Chunks of at most this many bytes keep what a counted chunk holds (its changes of the
// call date) small, however long the log.
inline constexpr std::int64_t largest_chunk = 4 << 20;

// The size of the chunks for a log of `length` bytes counted by `threads` threads: many
// per thread, so that threads that finish early find more to do, within the bounds above.
std::int64_t chunk_size_for(std::int64_t length, int threads);

// What the threads did.
struct threaded_count {
    bool counted = false;               // false: nothing was read; the read loop reads the whole log
    // Where the read loop takes over (a key was waiting, or a chunk could not be counted).
    std::int64_t handed_over = to_end_of_file;
};

// Counts the open log (sink.places.stats.log_length bytes long) with `threads` threads (0:
// one per available core), in chunks of at least `chunk_bytes` bytes (0: chunk_size_for),
// each chunk into the parts of the sink's consumers, merged in file order, the screen
// painted from the merged record after each chunk. Nothing is read where that would be
// one thread, or where the log is not a regular file read from its start. A read that
// failed ends the text, `log` then telling so as reading it line by line does. The live
// screen (started) is left as the read loop goes on with it where it takes over. With
// `from`, the log is counted from there on (where the read loop hands it back after a
// pause, a line's or a call's start), the record and the live screen holding what was
// read before it.
//
// With a call `filter` (date_window.h), only the window's calls count: the chunks are
// counted by whole calls (count_chunk_in_dates), the filter holding the last call
// merged, which the end of the text settles; where the read loop takes over, at a call's
// first line, it goes on with the filter as it stands.
//
// The keyboard is looked at before each chunk is merged and every few milliseconds while
// the merging thread waits for one: a waiting key hands the rest of the log, from that
// chunk's first line, to the read loop, which then handles the key at that line just as
// if it had read every line before it. A chunk that could not be counted (out of memory,
// chunk_count::complete) hands over the same way.
threaded_count count_in_parallel(run_sink& sink, log_reader& log, int threads, std::int64_t chunk_bytes,
                                 call_filter* filter = nullptr, std::int64_t from = 0);

}  // namespace talvor
