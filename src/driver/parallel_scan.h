// The log counted by several threads at once: cut into chunks (log_chunks.h), each
// counted on its own by whichever thread is free (chunk_count.h), the counts merged in
// file order by the calling thread. Gives the record and the status screen that reading
// the lines one after another gives.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "driver/log_reader.h"
#include "record/call_stats.h"

namespace talvor {

// The cores this process may run on (at least 1).
int available_cores();

// Chunks of at least this many bytes pay for a thread of their own.
inline constexpr std::int64_t smallest_chunk = 1 << 20;

// Counts the open log (stats.log_length bytes long) with `threads` threads (0: one per
// available core), in chunks of at least `chunk_bytes` bytes (0: chosen by the log's
// length, never below smallest_chunk). False, having read nothing, where that would be
// one thread, where the log is not a regular file read from its start, or where the
// console has a view or a keyboard: then the caller reads it line by line.
bool count_in_parallel(console& con, call_stats& stats, const log_reader& log, int threads,
                       std::int64_t chunk_bytes);

}  // namespace talvor
