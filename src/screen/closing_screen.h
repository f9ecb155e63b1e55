// The closing screen: " Done!", the coloured rate line, the top-door sentence, the
// close of every open file, and the console handed back in its start-up state.
#pragma once

#include <functional>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// `close_all` closes every open file (the display files); it may end the run. The free
// memory is read afresh for each of its readouts; the averages are the settled ones.
void draw_closing_screen(console& con, const call_stats& stats, const std::function<void()>& close_all);

}  // namespace talvor
