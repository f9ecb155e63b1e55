// A run of numbers written into one cell, each over the one before, as a counter's cell
// (or the line number, or a per-day average) takes them line after line: only what the
// last writes leave is worked out, from the last number back, a stretch of equally long
// texts at a time. A text as wide as the cell or wider scrolls the one-row window blank
// each time it reaches the last column; a shorter one leaves the tail of a longer one.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "screen/cell_map.h"

namespace talvor {

// Leaves in `where` what selecting it and writing each number of the run in turn with
// "%-*d" (`min_width`) leaves there, in the current attribute: from `first` to `last` in
// steps of `step` (+1 or -1, wrapping like 32-bit numbers). `covered`: how many columns
// from the left later writes have decided already (they stay); returns how many are
// decided now. Window and cursor are left alone.
int write_number_run(console& con, const screen_cell& where, std::int32_t first, std::int32_t last, int step,
                     int min_width, int covered = 0);

// The columns "%-*d" (`min_width`) writes `value` in.
int number_length(std::int64_t value, int min_width);

// The window and cursor as writing `value` there with "%-*d" leaves them.
void place_after_number(console& con, const screen_cell& where, std::int32_t value, int min_width);

}  // namespace talvor
