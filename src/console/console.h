// The text console: conio-style operations on the screen model, a keyboard and a
// free-memory figure. The same calls drive a real terminal, a headless run and the tests;
// only the view and the keyboard plugged in differ.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/glyph_sets.h"
#include "console/screen_model.h"

namespace talvor {

// Where the model is shown. A headless run has none.
struct console_view {
    virtual ~console_view() = default;
    // Show the model if a frame is due (or at once when `force`); cheap when it is not.
    virtual void present(screen_model& model, bool force) = 0;
    // Whether a frame would be shown now: the read loop asks every few hundred lines and
    // paints the live cells only then. A view that does not throttle takes every frame.
    virtual bool frame_due() { return true; }
    // Standard output text that the model has just taken at its cursor: the view
    // shows it (forced frame, real cursor placed at the model's cursor).
    virtual void stdout_written(screen_model& model) = 0;
};

// Keystrokes as the console delivers them: bytes 0-255, a function or cursor key
// being 0 and then its PC scan code.
// A key counts as waiting once the source has looked for it: the read loops look on
// time (at each look for a frame, and every few milliseconds while they wait), whatever
// the number of polls between looks, and poll at every line.
struct key_source {
    virtual ~key_source() = default;
    virtual void look() {}           // takes in the keys pressed since the last look
    virtual bool key_waiting() = 0;  // polled once per line: must be cheap
    virtual int read_key() = 0;      // waits for a key without burning a CPU
};

// Bytes of memory still available, as the system reports it.
using memory_probe = std::uint64_t (*)();

struct console {
    screen_model model;
    console_view* view = nullptr;  // nullptr: headless
    key_source* keys = nullptr;    // nullptr: no key is ever waiting
    memory_probe memory = nullptr; // nullptr: the system's figure
    int stdout_fd = 1;             // where standard output text goes when headless
    glyph_set glyphs = glyph_set::utf8;  // how a terminal view shows the screen's bytes
};

inline constexpr int no_cursor = 0;
inline constexpr int solid_cursor = 1;
inline constexpr int normal_cursor = 2;

// window: makes the rectangle current, cursor to its top-left; an invalid one changes nothing.
// Every painter selects its cell this way, so it stays inline.
inline void window(console& con, int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > screen_columns || bottom > screen_rows || right < left || bottom < top)
        return;
    screen_model& m = con.model;
    m.window = text_window{left, top, right, bottom};
    m.cursor_x = left;
    m.cursor_y = top;
}
// clrscr: blanks the current window in the current attribute, cursor to its top-left.
void clrscr(console& con);
void textattr(console& con, std::uint8_t attribute);
void normvideo(console& con);
// cprintf: printf formatting, then the bytes are written with put_text's rules.
void cprintf(console& con, const char* format, ...) __attribute__((format(printf, 2, 3)));
void vcprintf(console& con, const char* format, std::va_list args);
// Writes bytes at the cursor in the current attribute: "\r" to the left column, "\n" one
// row down, any other byte shown as its glyph; past the right column the cursor wraps,
// past the bottom row the window scrolls up one row and its bottom row goes blank.
void put_text(console& con, std::string_view bytes);
// The same bytes as cprintf with "%d", "%ld" or "%lu", without the formatting cost.
void put_decimal(console& con, std::int64_t value);
void put_unsigned(console& con, std::uint64_t value);
void _setcursortype(console& con, int type);
// gotoxy: the cursor to column x, row y of the current window (1-based); outside it,
// nothing changes.
void gotoxy(console& con, int x, int y);

// Cells stored at a fixed place of the screen, for painters that work out what a run of
// writes leaves instead of making every write: no control bytes, no wrap, window and
// cursor stay where they are. Each takes the cells from `column` of `row` on, as many as
// fit on the row; a place off the screen changes nothing.
void put_cells(console& con, int column, int row, const cell* cells, int count);
// The characters of `count` cells blanked, each cell keeping its attribute.
void blank_text(console& con, int column, int row, int count);
// The cells of `from` at that place, copied into the console's model.
void copy_cells(console& con, const screen_model& from, int column, int row, int count);

// The keyboard takes in the keys pressed since it last looked (at most once a
// millisecond, for a terminal).
inline void look_for_keys(console& con) {
    if (con.keys != nullptr) con.keys->look();
}
// kbhit: a key looked for is waiting (it stays waiting). Polled once per line, so inline.
inline bool kbhit(console& con) { return con.keys != nullptr && con.keys->key_waiting(); }
// Whether the view would show a frame now; never when headless.
inline bool frame_due(console& con) { return con.view != nullptr && con.view->frame_due(); }
int getch(console& con);
std::uint64_t farcoreleft(console& con);

// Standard output text ("\n" ends a line): taken by the model at the cursor whatever
// the window (a line feed on row 25 scrolls the whole screen), then shown by the view;
// headless it goes to `stdout_fd` as it stands.
void console_stdout(console& con, std::string_view text);
// Line ends on standard output that only take the cursor down: the model and the view
// take them as console_stdout does, but headless nothing is written, so that a run
// without a terminal (cron) that succeeds prints nothing.
void console_line_ends(console& con, std::size_t count);

// Gives the view its chance to show a frame (throttled by the view, unless `force`).
inline void console_refresh(console& con, bool force = false) {
    if (con.view != nullptr) con.view->present(con.model, force);
}

// The text of one screen row, for tests and diagnostics (code page 437 bytes).
std::string row_text(const screen_model& model, int row);

}  // namespace talvor
