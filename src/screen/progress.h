// The readouts that belong to no single counter: progress and free memory.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// `position`: the log's byte position after the line last read. Sets `percent`.
void show_progress(console& con, call_stats& stats, std::int64_t position);
// Reads the free memory (farcoreleft) into `free_memory` and shows it.
void show_free_memory(console& con, call_stats& stats);

}  // namespace talvor
