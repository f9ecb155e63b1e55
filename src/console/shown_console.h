// The one console of the process that is shown on a terminal, while it is: what the
// POSIX and the Windows terminals keep of it alike, and the hooks that hand the
// terminal back however the process ends.
#pragma once

#include "console/console.h"
#include "console/terminal.h"
#include "console/terminal_view.h"

namespace talvor {

struct shown_console {
    console* con = nullptr;
    terminal_view* view = nullptr;   // none: the console has a keyboard only
    key_source* keyboard = nullptr;  // none: the console has a view only
};

// The console shown now (con is null while none is).
extern shown_console shown;

// Paints the model on the view as it stands: for a keyboard woken while the run waits.
void repaint_while_waiting();

// At the first start of a console: stop_console runs at exit and before std::terminate
// ends the process (then the handler that was there before runs).
void install_exit_hooks();

// The console's keyboard from now on (made by the system's file), woken while the run
// waits to repaint the view.
template <class Keyboard>
void take_keyboard(console& con, Keyboard* keyboard) {
    keyboard->on_wake = repaint_while_waiting;
    shown.keyboard = con.keys = keyboard;
}

// The console shown from now on through a view of the terminal at `output_fd`.
void take_view(console& con, int output_fd);

// The console is no longer shown: its view and keyboard are gone.
void forget_shown(console& con);

// The view's last frame, as the console is stopped: the model as it stands, and the
// cursor on the line below it where asked.
void show_last_frame(console& con, hand_back where);

}  // namespace talvor
