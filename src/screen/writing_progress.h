// Row 24 of the status screen while the display files are written: the caption, then
// one block per line handed to its file.
#pragma once

#include "console/console.h"

namespace talvor {

// "Writing displays: " in columns 1 to 18.
void show_writing_caption(console& con);
// Blanks the block window (columns 19 to 48) and leaves it current, cursor at its left.
void clear_writing_blocks(console& con);
// Row 24 when no file is written (--keep-if-no-call, no call counted): "Kept displays: "
// and "no call counted" in the block window, left current with the cursor after it.
void show_displays_kept(console& con);
// One block at the cursor of the block window, for a line handed to its file.
void paint_line_block(console& con);

}  // namespace talvor
