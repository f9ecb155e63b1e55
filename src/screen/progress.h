// The readouts that belong to no single counter: progress and free memory.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "driver/call_stats.h"

namespace talvor {

// `position`: the log's byte position after the line last read.
void show_progress(console& con, call_stats& stats, std::int64_t position);
void show_free_memory(console& con, call_stats& stats);

}  // namespace talvor
