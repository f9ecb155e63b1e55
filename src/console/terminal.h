// Setting the console up for this process: when standard output is a terminal, a view
// that paints the model there; when standard input is a terminal, its keyboard. The
// terminal is handed back as it was on every exit, normal, fatal or by signal.
#pragma once

#include "console/console.h"

namespace talvor {

// Where the terminal's cursor is left when the console is stopped.
enum class hand_back {
    at_cursor,     // where the model's cursor is (a message, a failure, an exit)
    line_below,    // column 1 of the line below it, scrolling at the terminal's last
                   // row (a normal end: below the finished screen, for the prompt)
};

void start_console(console& con);
// Shows the last frame and restores the terminal. Safe to call more than once.
void stop_console(console& con, hand_back where = hand_back::at_cursor);

}  // namespace talvor
