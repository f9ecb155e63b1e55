// Building a terminal frame: the bytes that turn what the terminal is believed to show
// into the model. Only changed cells are written, with the cheapest cursor moves and
// only the colour changes needed. The model is clipped to the terminal: nothing is
// written past its right column or bottom row, and never into its very last cell when
// the model reaches it (writing there could scroll the terminal).
#pragma once

#include <cstdint>
#include <string>

#include "console/glyph_sets.h"
#include "console/screen_model.h"

namespace talvor {

struct terminal_size {
    int columns = screen_columns;
    int rows = screen_rows;
    bool operator==(const terminal_size&) const = default;
};

// What the terminal is believed to show. A fresh or forgotten one is unknown: the next
// frame clears the terminal and paints every cell.
struct shown_screen {
    bool known = false;
    cell cells[screen_rows][screen_columns];
    int cursor_x = 0;  // 0: unknown (also after writing into the terminal's last column)
    int cursor_y = 0;
    int attr = -1;            // colours selected on the terminal; -1 unknown
    int cursor_visible = -1;  // -1 unknown
    glyph_set glyphs = glyph_set::utf8;  // how the terminal shows the screen's bytes
};

// Forgets what the terminal shows (after a resume, a resize, or output not written
// through build_frame): the next frame is complete by itself.
void forget_shown(shown_screen& shown);

// Appends to `out` the bytes that make the terminal show `model`, looking only at the
// rows in `damaged_rows` (bit 0 is row 1) unless the terminal's content is unknown, and
// records the result in `shown`. The real cursor ends at the model's cursor (clipped).
void build_frame(std::string& out, shown_screen& shown, const screen_model& model,
                 std::uint32_t damaged_rows, terminal_size size);

}  // namespace talvor
