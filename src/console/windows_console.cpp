// The console of a run on Windows: when standard output is a console that takes VT
// sequences, the terminal view paints the model there (the same diffed frames as on a
// terminal), in UTF-8 or code page 437 as the glyph set asks; when standard input is a
// console, its keyboard. The console's modes and code page are handed back as they were
// on every exit: normal, fatal, or by Ctrl-C, Ctrl-Break or the console closing.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "console/terminal.h"
#include "console/shown_console.h"
#include "console/terminal_signals.h"
#include "console/terminal_view.h"
#include "console/windows_keyboard.h"
#include "console/windows_stop.h"
#include "system/write_all.h"

namespace talvor {

namespace {

constexpr int output_fd = 1;

// The console's own of the console shown (shown_console.h): the modes and code page
// to put back.
struct console_session {
    HANDLE input = nullptr, output = nullptr;
    DWORD input_mode = 0, output_mode = 0;  // as they were
    UINT output_code_page = 0;              // as it was; 0: not changed
    bool input_changed = false, output_changed = false;
};

console_session session;
// 0 while the console is this process's to hand back; whoever sets it to 1 hands it back.
volatile LONG handed_back = 1;

// Output the view may change, and the bytes that put it back.
constexpr char show_cursor_reset_colours[] = "\x1b[?25h\x1b[0m";

// The cursor to the start of the line below the painted screen area.
std::string below_screen_area() {
    const int row = terminal_signals.bottom_row;
    return row <= 0 ? std::string() : "\x1b[" + std::to_string(row) + ";1H\r\n";
}

void restore_modes() {
    if (session.output_code_page != 0) SetConsoleOutputCP(session.output_code_page);
    if (session.output_changed) SetConsoleMode(session.output, session.output_mode);
    if (session.input_changed) SetConsoleMode(session.input, session.input_mode);
}

// Ctrl-C and the like, on a thread of the system's: the console handed back and the
// output stopped for good; FALSE lets the system's own handler end the process.
BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    if (InterlockedExchange(&handed_back, 1) == 0) {
        const std::string last = shown.view != nullptr ? below_screen_area() + show_cursor_reset_colours : "";
        final_console_output(last.data(), static_cast<unsigned long>(last.size()));
        restore_modes();
    } else {
        final_console_output(nullptr, 0);
    }
    return FALSE;
}

HANDLE console_handle(DWORD which, DWORD& mode) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return nullptr;
    return handle;
}

}  // namespace

[[noreturn]] void end_as_interrupted() {
    on_console_event(CTRL_C_EVENT);
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

terminal_size query_terminal_size(int) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
        if (columns > 0 && rows > 0) return terminal_size{columns, rows};
    }
    return terminal_size{};
}

void start_console(console& con) {
    if (shown.con != nullptr) return;
    DWORD output_mode = 0, input_mode = 0;
    const HANDLE output = console_handle(STD_OUTPUT_HANDLE, output_mode);
    const HANDLE input = console_handle(STD_INPUT_HANDLE, input_mode);
    // The frames are VT sequences: a console that does not take them (before Windows 10)
    // shows no live screen, as a dumb terminal does not.
    bool has_view = output != nullptr &&
                    SetConsoleMode(output, output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    const bool has_keyboard = input != nullptr;
    if (!has_view && !has_keyboard) return;

    shown.con = &con;
    session.input = input;
    session.output = output;
    session.output_mode = output_mode;
    session.input_mode = input_mode;
    session.output_changed = has_view;
    session.input_changed = false;
    session.output_code_page = 0;
    InterlockedExchange(&handed_back, 0);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    install_exit_hooks();
    if (has_keyboard) {
        // Key by key without echo; Ctrl-C stays the console's interrupt.
        const DWORD raw = (input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                          ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
        session.input_changed = SetConsoleMode(input, raw) != 0;
        take_keyboard(con, new windows_keyboard(input));
    }
    if (has_view) {
        const UINT wanted = con.glyphs == glyph_set::utf8 ? CP_UTF8 : con.glyphs == glyph_set::cp437 ? 437 : 0;
        const UINT before = GetConsoleOutputCP();
        if (wanted != 0 && wanted != before && SetConsoleOutputCP(wanted)) session.output_code_page = before;
        take_view(con, output_fd);
    }
}

void stop_console(console& con, hand_back where) {
    if (shown.con != &con) return;
    if (InterlockedExchange(&handed_back, 1) == 0) {
        show_last_frame(con, where);
        if (shown.view != nullptr) write_all(output_fd, show_cursor_reset_colours);
        restore_modes();
    }
    terminal_signals.bottom_row = 0;
    SetConsoleCtrlHandler(on_console_event, FALSE);
    forget_shown(con);
}

}  // namespace talvor
