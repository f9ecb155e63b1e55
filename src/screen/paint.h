// Selecting a cell of the cell map as the current window.
#pragma once

#include "console/console.h"
#include "screen/cell_map.h"

namespace talvor {

inline void select_cell(console& con, const screen_cell& c) { window(con, c.left, c.row, c.right, c.row); }

}  // namespace talvor
