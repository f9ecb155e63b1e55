// The readouts that belong to no single counter: progress and free memory.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace talvor {

// 100 * position / length, truncated and kept to 0..100; `position` is the log's byte
// position after the line last read.
std::int32_t progress_percent(std::int64_t position, std::int64_t length);

// The percentage and the bar up to it.
void show_progress(console& con, std::int32_t percent);
// A free-memory reading (farcoreleft) in its readout.
void show_free_memory(console& con, std::uint64_t free_memory);

}  // namespace talvor
