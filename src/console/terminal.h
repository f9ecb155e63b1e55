// Setting the console up for this process: when standard output is a terminal, a view
// that paints the model there; when standard input is a terminal, its keyboard. The
// terminal is handed back as it was on every exit, normal, fatal or by signal.
#pragma once

#include "console/console.h"

namespace talvor {

void start_console(console& con);
// Shows the last frame and restores the terminal. Safe to call more than once.
void stop_console(console& con);

}  // namespace talvor
