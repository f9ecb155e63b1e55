/*
 * Keeps the one shown console in a shared record, which the exit hooks and the waiting repaint
 * read because they are called without arguments. An empty record makes both do nothing.
 */
#include "console/shown_console.h"

#include <cstdlib>
#include <exception>

#include "console/terminal_signals.h"

namespace talvor {

shown_console shown;

namespace {

std::terminate_handler previous_terminate = nullptr;

void stop_at_exit() {
    if (shown.con != nullptr) stop_console(*shown.con);
}

void stop_at_terminate() {
    stop_at_exit();
    // The earlier handler normally ends the process; abort() covers one that is absent or returns,
    // since a terminate handler must not return.
    if (previous_terminate != nullptr) previous_terminate();
    std::abort();
}

}  // namespace

void install_exit_hooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(stop_at_exit);
    previous_terminate = std::set_terminate(stop_at_terminate);
}

void repaint_while_waiting() {
    if (shown.view != nullptr && shown.con != nullptr) shown.view->present(shown.con->model, true);
}

void take_view(console& con, int output_fd) {
    // Cleared before the size is queried, so a resize arriving in between is still seen by the
    // next frame.
    terminal_signals.resized = 0;
    terminal_signals.resumed = 0;
    shown.view = new terminal_view(output_fd, query_terminal_size(output_fd));
    shown.view->shown.glyphs = con.glyphs;
    con.view = shown.view;
}

void forget_shown(console& con) {
    con.view = nullptr;
    con.keys = nullptr;
    delete shown.view;
    delete shown.keyboard;
    // With the record empty, a later exit hook finds no console to stop.
    shown = {};
}

void show_last_frame(console& con, hand_back where) {
    if (shown.view == nullptr) return;
    shown.view->present(con.model, true);
    if (where == hand_back::line_below) shown.view->step_to_next_line();
}

}  // namespace talvor
