// Writing a counter into its cell with "%d" (select the cell, then the digits), as every
// counter of the screen is written after it grew by one. What the last write left in the
// cell is remembered with the digits it came from; when the cell still shows it and the
// counter is the one those digits say plus one, the digits are counted up and so are
// the cells that show them. A number shorter than the cell shows its digits from the
// left; a longer one leaves the cell blank but for its last (digits % width) digits at
// the left, as the one-row window scrolls blank each time the digits reach its last
// column. Cells, window and cursor end exactly as the writing leaves them. Anything else
// (the first write, a cell written over, a changed attribute, a counter that did not grow
// by one or is below one, a cell wider than eight) is written the ordinary way.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "screen/cell_map.h"
#include "screen/paint.h"

namespace talvor {

struct counter_digits {
    char text[12] = {};  // "%d" of `shown`
    int size = 0;
    std::int32_t shown = 0;
    // What the write left in the cell: eight cells from its left in two words (kept as
    // words, so that a load of them never waits on a part just stored), and which of
    // their bytes the write decided.
    std::uint64_t image[2] = {};
    std::uint64_t covered[2] = {};
    int last_word = 0;            // the word that shows the last digit ...
    std::uint64_t last_step = 0;  // ... and what adding one to that digit adds to it (0: not shown)
    int cursor = 0;               // where the write left the cursor, from the cell's left
    std::uint8_t attr = 0;
    bool counting = false;
};

namespace counter_cell_detail {

// The first `count` cells of a word of four.
inline std::uint64_t first_cells(int count) {
    return count <= 0 ? 0 : count >= 4 ? ~std::uint64_t{0} : (std::uint64_t{1} << (16 * count)) - 1;
}

// What writing d.text leaves in a one-row window `width` (at most 8) cells wide.
[[gnu::noinline]] inline void make_image(counter_digits& d, int width, std::uint8_t attr) {
    const int tail = d.size < width ? d.size : d.size % width;
    const int covered = d.size < width ? d.size : width;
    const int first_shown = d.size - tail;  // the digit in the cell's first column
    std::uint64_t words[2] = {0, 0};
    for (int i = 0; i < covered; ++i) {
        const auto ch = static_cast<std::uint8_t>(i < tail ? d.text[first_shown + i] : ' ');
        words[i / 4] |= static_cast<std::uint64_t>(ch | attr << 8) << (16 * (i % 4));
    }
    d.image[0] = words[0];
    d.image[1] = words[1];
    d.covered[0] = first_cells(covered);
    d.covered[1] = first_cells(covered - 4);
    const int last_at = tail - 1;  // the column of the last digit, if it is shown
    d.last_word = last_at >= 4 ? 1 : 0;
    d.last_step = last_at >= 0 ? std::uint64_t{1} << (16 * (last_at % 4)) : 0;
    d.cursor = tail;
    d.attr = attr;
}

[[gnu::noinline]] inline void write_counter(console& con, const screen_cell& where, counter_digits& d,
                                            std::int32_t value) {
    select_cell(con, where);
    put_decimal(con, value);
    d.size = static_cast<int>(std::to_chars(d.text, d.text + sizeof d.text, value).ptr - d.text);
    d.shown = value;
    const int width = where.right - where.left + 1;
    d.counting = value > 0 && width <= 8;
    if (d.counting) make_image(d, width, con.model.attr);
}

// Counts the digits up when the last one is a nine, and makes the image again.
[[gnu::noinline]] inline void carry(counter_digits& d, int width) {
    int i = d.size - 1;
    while (i >= 0 && d.text[i] == '9') d.text[i--] = '0';
    if (i >= 0) {
        ++d.text[i];
    } else {  // all nines: one digit more
        d.text[d.size++] = '0';
        d.text[0] = '1';
    }
    make_image(d, width, d.attr);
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
        if ((((now[0] ^ d.image[0]) & d.covered[0]) | ((now[1] ^ d.image[1]) & d.covered[1])) == 0) {
            char& last = d.text[d.size - 1];
            if (last != '9') [[likely]] {  // nine times in ten only the last digit changes
                ++last;
                d.image[d.last_word] += d.last_step;
            } else {
                counter_cell_detail::carry(d, where.right - where.left + 1);
            }
            now[0] = (now[0] & ~d.covered[0]) | d.image[0];
            now[1] = (now[1] & ~d.covered[1]) | d.image[1];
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
