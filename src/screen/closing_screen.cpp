#include "screen/closing_screen.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void draw_closing_screen(console& c, call_stats&, const std::function<void()>& close_all) { close_all(); normvideo(c); window(c,1,1,80,25); } }
