// The one store of cells into the screen model, shared by every console operation that
// writes cells: a row is damaged only when a cell of it changes ("if no change, do not
// draw"), so the view looks only at rows that differ. Used inside the console only.
#pragma once

#include <cstring>

#include "console/screen_model.h"

namespace talvor {

inline void damage_row(screen_model& m, int row) { m.damaged_rows |= 1u << (row - 1); }

// Stores `count` cells from column `x` of `row` on (all on that row).
inline void store_cells(screen_model& m, int x, int row, const cell* from, int count) {
    cell* to = &m.cells[row - 1][x - 1];
    const std::size_t bytes = sizeof(cell) * static_cast<std::size_t>(count);
    if (count <= 0 || std::memcmp(to, from, bytes) == 0) return;
    std::memmove(to, from, bytes);
    damage_row(m, row);
}

inline void store_cell(screen_model& m, int x, int row, cell c) {
    cell& to = m.cells[row - 1][x - 1];
    if (to == c) return;
    to = c;
    damage_row(m, row);
}

}  // namespace talvor
