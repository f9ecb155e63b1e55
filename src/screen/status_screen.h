// The banner (row 1) and the static frame of the status screen.
#pragma once

#include "console/console.h"

namespace talvor {

// Clears the screen and writes the banner; leaves the cursor at column 1 of row 3.
void draw_banner(console& con);
// Paints rules, labels, the empty progress bar and the key help; leaves attribute 7.
void draw_status_screen(console& con);

}  // namespace talvor
