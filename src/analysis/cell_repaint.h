// Repainting one-row value cells that are painted after every line, mostly with the
// text they already show: when the model shows what the writing would leave, nothing
// is written.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "screen/cell_map.h"

namespace talvor {

// A text for one cell, and what selecting the cell and writing the text there (window,
// then put_text) leaves in it in a given attribute.
struct cell_paint {
    std::array<char, 2 * screen_columns> text{};  // the longest, the rate line, has at most 131
    std::uint8_t size = 0;
    std::uint8_t attr = 0;
    std::array<cell, screen_columns> image{};  // the cells from the left that the writing decides
    std::uint8_t covered = 0;
    std::uint8_t cursor_offset = 0;  // where the cursor ends, counted from the cell's left
    std::uint16_t first_cell = 0;    // the cell's left column in the model, as an index into all cells
    // For a cell whose decided cells lie in its first eight columns: those columns of
    // the model row as two words, and which of their bytes the writing decides.
    bool in_two_words = false;
    std::uint64_t word[2] = {};
    std::uint64_t word_mask[2] = {};
};

// Sets the text (no "\r" or "\n" in it) and works out what writing it leaves in `where`
// in the attribute `attr`.
void prepare_paint(cell_paint& paint, const screen_cell& where, std::string_view text, std::uint8_t attr);

// Whether the model shows in the cell what writing the text leaves, in the current attribute.
inline bool model_shows(const screen_model& model, const cell_paint& paint) {
    if (paint.attr != model.attr) return false;
    const cell* shown = &model.cells[0][0] + paint.first_cell;
    if (paint.in_two_words) {
        std::uint64_t w[2];
        std::memcpy(w, shown, sizeof w);
        return (((w[0] ^ paint.word[0]) & paint.word_mask[0]) | ((w[1] ^ paint.word[1]) & paint.word_mask[1])) == 0;
    }
    return std::memcmp(shown, paint.image.data(), sizeof(cell) * paint.covered) == 0;
}

// Selects `where` and writes the text.
void paint_cell(console& con, const screen_cell& where, const cell_paint& paint);

// Leaves window and cursor as selecting `where` and writing the text would leave them.
inline void place_as_painted(console& con, const screen_cell& where, const cell_paint& paint) {
    // What window() makes of a cell of the cell map (always a valid window), and the
    // cursor where the writing would have left it.
    screen_model& m = con.model;
    m.window = text_window{where.left, where.row, where.right, where.row};
    m.cursor_x = where.left + paint.cursor_offset;
    m.cursor_y = where.row;
}

}  // namespace talvor
