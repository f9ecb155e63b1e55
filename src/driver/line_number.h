// The line-number cell of row 2. The read loop writes `line_number` there with "%d" for
// every line, and the number only ever grows by one, so the digits written last time are
// counted up in place: the cells, window and cursor end exactly as the writing leaves
// them. Anything else (the first line, a changed attribute, a number that is not the
// last one plus one, zero or below) is written the ordinary way.
#pragma once

#include <charconv>
#include <cstdint>

#include "console/console.h"
#include "screen/cell_map.h"
#include "screen/paint.h"

namespace talvor {

struct line_number_digits {
    char text[12] = {};  // "%d" of `shown`
    int size = 0;
    std::int32_t shown = 0;
    std::uint8_t attr = 0;
    bool counting = false;  // the cell shows `text` in `attr`, written here
};

namespace line_number_detail {
constexpr screen_cell where = cells::line_number;
// A positive 32-bit number has at most ten digits: it never reaches the window's last
// column, so a written number is never blanked by the wrap.
static_assert(where.right - where.left + 1 > 10);
}  // namespace line_number_detail

inline void show_line_number(console& con, line_number_digits& d, std::int32_t value) {
    using line_number_detail::where;
    screen_model& m = con.model;
    if (d.counting && value > 0 && static_cast<std::uint32_t>(value) == static_cast<std::uint32_t>(d.shown) + 1u &&
        m.attr == d.attr) [[likely]] {
        cell* row = &m.cells[where.row - 1][where.left - 1];
        const int last = d.size - 1;
        if (d.text[last] != '9') [[likely]] {  // nine lines in ten: only the last digit changes
            row[last].ch = static_cast<std::uint8_t>(++d.text[last]);
        } else {
            int first = last;  // the first digit that changes
            while (first >= 0 && d.text[first] == '9') d.text[first--] = '0';
            if (first >= 0) {
                ++d.text[first];
            } else {  // all nines: one digit more
                d.text[d.size++] = '0';
                d.text[0] = '1';
                first = 0;
            }
            for (int k = first; k < d.size; ++k) row[k] = cell{static_cast<std::uint8_t>(d.text[k]), d.attr};
        }
        m.damaged_rows |= 1u << (where.row - 1);
        m.window = text_window{where.left, where.row, where.right, where.row};
        m.cursor_x = where.left + d.size;
        m.cursor_y = where.row;
        d.shown = value;
        return;
    }
    select_cell(con, where);
    put_decimal(con, value);
    d.size = static_cast<int>(std::to_chars(d.text, d.text + sizeof d.text, value).ptr - d.text);
    d.shown = value;
    d.attr = m.attr;
    d.counting = value > 0;
}

}  // namespace talvor
