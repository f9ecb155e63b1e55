// The readouts that belong to no single counter: progress and free memory.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// `position`: the log's byte position after the line last read.
void show_progress(console& con, call_stats& stats, std::int64_t position);
void show_free_memory(console& con, call_stats& stats);
// show_free_memory with the figure already read (farcoreleft).
void show_free_memory(console& con, call_stats& stats, std::uint64_t figure);

// The positions [from, to) of a log of `length` bytes for which show_progress shows the
// same percentage as for `position` (empty when that cannot be worked out).
struct progress_span {
    std::int64_t from = 1;
    std::int64_t to = 0;
};
progress_span progress_span_of(std::int64_t position, std::int64_t length);

}  // namespace talvor
