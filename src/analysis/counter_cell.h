// Writing a counter into its cell with "%d" (select the cell, then the digits), as every
// counter of the screen is written after it grew by one. What the last write left in the
// cell is remembered with the digits it came from; when the cell still shows it and the
// counter is the one those digits say plus one, the digits are counted up and so are
// the cells that show them. A number shorter than the cell shows its digits from the
// left; a longer one leaves the cell blank but for its last (digits % width) digits at
// the left, as the one-row window scrolls blank each time the digits reach its last
// column. Cells, window and cursor end exactly as the writing leaves them. Anything else
// (the first write, a cell written over, a changed attribute, a counter that did not grow
// by one or is below one, one more digit, a cell wider than eight) is written the
// ordinary way.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "screen/cell_map.h"
#include "screen/paint.h"

namespace talvor {

struct counter_digits {
    char text[12] = {};   // "%d" of `shown`
    int size = 0;
    std::int32_t shown = 0;
    std::uint64_t image[2] = {};  // what the write left in the cell: eight cells from its left
    std::uint64_t covered[2] = {};  // which bytes of `image` the write decided
    int first_shown = 0;  // the digit shown in the cell's first column
    int cursor = 0;       // where the write left the cursor, from the cell's left
    std::uint8_t attr = 0;
    bool counting = false;
};

namespace counter_cell_detail {

// The first `count` cells of a word of four.
inline std::uint64_t first_cells(int count) {
    return count <= 0 ? 0 : count >= 4 ? ~std::uint64_t{0} : (std::uint64_t{1} << (16 * count)) - 1;
}

[[gnu::noinline]] inline void write_counter(console& con, const screen_cell& where, counter_digits& d,
                                            std::int32_t value) {
    select_cell(con, where);
    put_decimal(con, value);
    d.size = static_cast<int>(std::to_chars(d.text, d.text + sizeof d.text, value).ptr - d.text);
    d.shown = value;
    const int width = where.right - where.left + 1;
    d.counting = value > 0 && width <= 8;
    if (!d.counting) return;
    const int tail = d.size < width ? d.size : d.size % width;
    const int covered = d.size < width ? d.size : width;
    d.first_shown = d.size - tail;
    d.cursor = tail;
    d.attr = con.model.attr;
    std::uint64_t words[2] = {0, 0};
    for (int i = 0; i < covered; ++i) {
        const auto ch = static_cast<std::uint8_t>(i < tail ? d.text[d.first_shown + i] : ' ');
        words[i / 4] |= static_cast<std::uint64_t>(ch | d.attr << 8) << (16 * (i % 4));
    }
    d.image[0] = words[0];
    d.image[1] = words[1];
    d.covered[0] = first_cells(covered);
    d.covered[1] = first_cells(covered - 4);
}

}  // namespace counter_cell_detail

// `where` lies on rows 1 to 24, so the eight cells from its left are inside the model.
inline void paint_counter(console& con, const screen_cell& where, counter_digits& d, std::int32_t value) {
    screen_model& m = con.model;
    if (d.counting && value > 0 && static_cast<std::uint32_t>(value) == static_cast<std::uint32_t>(d.shown) + 1u &&
        d.attr == m.attr) [[likely]] {
        cell* shown = &m.cells[where.row - 1][where.left - 1];
        std::uint64_t now[2];
        std::memcpy(now, shown, sizeof now);
        int i = d.size - 1;  // the digit that counts up; those after it become 0
        while (i >= 0 && d.text[i] == '9') --i;
        if ((((now[0] ^ d.image[0]) & d.covered[0]) | ((now[1] ^ d.image[1]) & d.covered[1])) == 0 && i >= 0) {
            // The image is changed in registers and stored whole: a load of it must never
            // wait for parts of it just stored.
            std::uint64_t image0 = d.image[0], image1 = d.image[1];
            for (int j = i; j < d.size; ++j) {
                const char ch = j == i ? static_cast<char>(d.text[j] + 1) : '0';
                d.text[j] = ch;
                const int at = j - d.first_shown;  // the column that shows digit j, if any
                const auto digit = static_cast<std::uint64_t>(static_cast<unsigned char>(ch));
                if (at >= 4) {
                    const int shift = 16 * (at - 4);
                    image1 = (image1 & ~(std::uint64_t{0xff} << shift)) | digit << shift;
                } else if (at >= 0) {
                    const int shift = 16 * at;
                    image0 = (image0 & ~(std::uint64_t{0xff} << shift)) | digit << shift;
                }
            }
            d.image[0] = image0;
            d.image[1] = image1;
            now[0] = (now[0] & ~d.covered[0]) | image0;
            now[1] = (now[1] & ~d.covered[1]) | image1;
            std::memcpy(shown, now, sizeof now);
            m.damaged_rows |= 1u << (where.row - 1);
            m.window = text_window{where.left, where.row, where.right, where.row};
            m.cursor_x = where.left + d.cursor;
            m.cursor_y = where.row;
            d.shown = value;
            return;
        }
    }
    counter_cell_detail::write_counter(con, where, d, value);
}

}  // namespace talvor
