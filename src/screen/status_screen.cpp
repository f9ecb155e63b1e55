#include "screen/status_screen.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void draw_banner(console& c) { clrscr(c); window(c,1,3,80,25); window(c,1,1,80,25); c.model.cursor_y = 3; }
void draw_status_screen(console& c) { textattr(c, 7); } }
