/*
 * Paints the progress of writing on the console: a caption, a cleared cell for blocks, then a
 * block at the cursor per call, shown at once.
 */
#include "display/writing_progress.h"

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

void paint_line_block(console& con) {
    cprintf(con, "\xDB");
    console_refresh(con);
}

}  // namespace talvor
