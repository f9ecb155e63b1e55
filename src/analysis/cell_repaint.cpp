#include "analysis/cell_repaint.h"

#include <algorithm>

#include "screen/paint.h"

namespace talvor {

void prepare_paint(cell_paint& paint, const screen_cell& where, std::string_view text, std::uint8_t attr) {
    const auto size = std::min(text.size(), paint.text.size());
    std::memcpy(paint.text.data(), text.data(), size);
    paint.size = static_cast<std::uint8_t>(size);
    paint.attr = attr;
    paint.first_cell = static_cast<std::uint16_t>((where.row - 1) * screen_columns + (where.left - 1));
    const int width = where.right - where.left + 1;
    const int length = static_cast<int>(size);
    // A text shorter than the cell overwrites its first columns and leaves the rest. A
    // longer one scrolls the one-row window blank at every wrap: the cell ends up blank
    // but for the last length % width characters at its left.
    const int tail = length < width ? length : length % width;
    paint.covered = static_cast<std::uint8_t>(length < width ? length : width);
    paint.cursor_offset = static_cast<std::uint8_t>(tail);
    for (int i = 0; i < paint.covered; ++i) {
        const char c = i < tail ? text[static_cast<std::size_t>(length - tail + i)] : ' ';
        paint.image[static_cast<std::size_t>(i)] = cell{static_cast<std::uint8_t>(c), attr};
    }
    paint.in_two_words = paint.covered <= 8 && where.left + 7 <= screen_columns;
    if (paint.in_two_words) {
        unsigned char bytes[16] = {};
        unsigned char mask[16] = {};
        std::memcpy(bytes, paint.image.data(), sizeof(cell) * paint.covered);
        std::memset(mask, 0xff, sizeof(cell) * paint.covered);
        std::memcpy(paint.word, bytes, sizeof bytes);
        std::memcpy(paint.word_mask, mask, sizeof mask);
    }
}

void paint_cell(console& con, const screen_cell& where, const cell_paint& paint) {
    select_cell(con, where);
    put_text(con, std::string_view(paint.text.data(), paint.size));
}

}  // namespace talvor
