#include "console/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/posix_keyboard.h"
#include "console/posix_terminal_restore.h"
#include "console/shown_console.h"
#include "console/terminal_signals.h"
#include "console/terminal_view.h"
#include "system/write_all.h"

namespace talvor {

namespace {

constexpr int input_fd = 0;
constexpr int output_fd = 1;

// The keyboard mode the console set, put back by the SIGCONT handler.
termios raw_modes{};

// Whether the keyboard mode is to be put back on SIGCONT: cleared before the terminal is
// handed back for good, so that a SIGCONT that comes while (or after) it is handed back
// cannot put the keyboard mode back on a terminal the shell owns again.
volatile std::sig_atomic_t keyboard_mode_wanted = 0;

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int all_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previous_actions[sizeof all_signals / sizeof all_signals[0]];

// Output the view may change, and the bytes that put it back.
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view reset_colours = "\x1b[0m";

bool is_smart_terminal(int fd) {
    if (!::isatty(fd)) return false;
    const char* term = std::getenv("TERM");
    return term != nullptr && std::strcmp(term, "dumb") != 0;
}

// Signal handlers: only async-signal-safe calls. A handler never touches the terminal
// from the background (undo_terminal_changes and leave_screen_area look first): that
// would stop the process (SIGTTOU) inside the handler, and a stopped job being ended
// would stay stopped.

// Puts the cursor at the start of the line below the painted screen area.
void leave_screen_area() {
    const int row = terminal_signals.bottom_row;
    if (row <= 0 || !in_foreground(output_fd)) return;
    char text[16] = "\x1b[";
    std::size_t n = 2;
    char digits[4];
    int d = 0;
    for (int v = row; v > 0 && d < 4; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) text[n++] = digits[--d];
    for (char c : {';', '1', 'H', '\r', '\n'}) text[n++] = c;
    write_all(output_fd, text, n);
}

void on_ending_signal(int sig) {
    const int saved_errno = errno;
    keyboard_mode_wanted = 0;
    leave_screen_area();
    undo_terminal_changes(true);
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered with its default action once the handler returns
    errno = saved_errno;
}

void on_resume(int) {
    const int saved_errno = errno;
    if (keyboard_mode_wanted && in_foreground(input_fd)) ::tcsetattr(input_fd, TCSANOW, &raw_modes);
    terminal_signals.resumed = 1;
    errno = saved_errno;
}

void on_resize(int) { terminal_signals.resized = 1; }

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, nullptr);
}

// Suspend: the terminal handed back, then the default stop; on coming back the
// SIGCONT handler re-enters raw mode and the next frame repaints everything.
void on_suspend(int) {
    const int saved_errno = errno;
    leave_screen_area();
    undo_terminal_changes(false);
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    install(SIGTSTP, on_suspend);
    errno = saved_errno;
}

void install_signal_handlers() {
    for (std::size_t i = 0; i < sizeof all_signals / sizeof all_signals[0]; ++i)
        ::sigaction(all_signals[i], nullptr, &previous_actions[i]);
    for (int sig : ending_signals) {
        // A signal ignored when the program started stays ignored (nohup, background jobs).
        struct sigaction current {};
        ::sigaction(sig, nullptr, &current);
        if (current.sa_handler != SIG_IGN) install(sig, on_ending_signal);
    }
    install(SIGTSTP, on_suspend);
    install(SIGCONT, on_resume);
    install(SIGWINCH, on_resize);
}

void remove_signal_handlers() {
    for (std::size_t i = 0; i < sizeof all_signals / sizeof all_signals[0]; ++i)
        ::sigaction(all_signals[i], &previous_actions[i], nullptr);
}

}  // namespace

terminal_size query_terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return terminal_size{ws.ws_col, ws.ws_row};
    return terminal_size{};
}

void start_console(console& con) {
    if (shown.con != nullptr) return;
    // Output that has gone away (a closed pipe) is a write that failed, not the end of the
    // process: the run ends as it would have, with the terminal handed back.
    ::signal(SIGPIPE, SIG_IGN);
    const bool has_view = is_smart_terminal(output_fd);
    termios original{};
    // A run in the background leaves the terminal's modes alone: changing them there
    // would stop the job (SIGTTOU) until it is brought to the foreground.
    const bool has_keyboard = ::isatty(input_fd) && ::tcgetpgrp(input_fd) == ::getpgrp() &&
                              ::tcgetattr(input_fd, &original) == 0;
    if (!has_view && !has_keyboard) return;

    shown.con = &con;
    install_signal_handlers();
    install_exit_hooks();
    if (has_keyboard) {
        // Raw input without echo; signals keep their keys, and Ctrl-S and Ctrl-Q are keys
        // too (no flow control). TCSANOW keeps the keys typed ahead.
        termios raw = original;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_iflag &= static_cast<tcflag_t>(~IXON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        record_mode_change(input_fd, original);
        raw_modes = raw;
        keyboard_mode_wanted = 1;
        ::tcsetattr(input_fd, TCSANOW, &raw);
        take_keyboard(con, new terminal_keyboard(input_fd));
    }
    if (has_view) {
        record_output_change(output_fd, show_cursor);
        record_output_change(output_fd, reset_colours);
        take_view(con, output_fd);
    }
}

void stop_console(console& con, hand_back where) {
    if (shown.con != &con) return;
    show_last_frame(con, where);
    terminal_signals.bottom_row = 0;
    keyboard_mode_wanted = 0;
    undo_terminal_changes(true);
    remove_signal_handlers();
    forget_shown(con);
}

}  // namespace talvor
