// The raw cells of a console model in tests: the bytes of a run of cells, and the cells
// in which two models differ.
#pragma once

#include <string>

#include "console/screen_model.h"

namespace talvor::testing {

// The characters of `width` cells of `row` from column `left` on.
inline std::string cells_text(const screen_model& m, int left, int row, int width) {
    std::string text;
    for (int x = left; x < left + width; ++x) text += static_cast<char>(m.at(x, row).ch);
    return text;
}

// Cells in which two models differ, as "(column,row)" joined by blanks.
inline std::string differing_cells(const screen_model& a, const screen_model& b) {
    std::string text;
    for (int row = 1; row <= screen_rows; ++row)
        for (int x = 1; x <= screen_columns; ++x)
            if (!(a.at(x, row) == b.at(x, row))) text += "(" + std::to_string(x) + "," + std::to_string(row) + ") ";
    return text;
}

}  // namespace talvor::testing
