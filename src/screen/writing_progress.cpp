/*
 * Paints through the console's current cell, so clear_writing_blocks must run before the first
 * paint_line_block, which writes wherever the cursor stands.
 */
#include "screen/writing_progress.h"

#include "record/glyphs.h"
#include "screen/cell_map.h"
#include "screen/paint.h"

namespace talvor {

void show_writing_caption(console& con) {
    select_cell(con, cells::writing_caption);
    cprintf(con, "Writing displays: ");
}

void clear_writing_blocks(console& con) {
    select_cell(con, cells::writing_blocks);
    clrscr(con);
}

void show_displays_kept(console& con) {
    select_cell(con, cells::writing_caption);
    // Padded to 18 characters, so it covers all of "Writing displays: ".
    cprintf(con, "Kept displays:    ");
    clear_writing_blocks(con);
    cprintf(con, "no call counted");
}

void paint_line_block(console& con) {
    put_text(con, std::string_view(&glyph::block, 1));
    console_refresh(con);
}

}  // namespace talvor
