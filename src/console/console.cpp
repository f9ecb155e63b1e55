#include "console/console.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/cell_store.h"
#include "console/system_memory.h"
#include "system/write_all.h"


namespace talvor {

namespace {

void blank_row(screen_model& m, int row, int left, int right) {
    for (int x = left; x <= right; ++x) store_cell(m, x, row, cell{' ', m.attr});
}

// Moves rows top+1..bottom of the window up by one and blanks the bottom row.
void scroll_window(screen_model& m, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y) store_cells(m, left, y, &m.cells[y][left - 1], right - left + 1);
    blank_row(m, bottom, left, right);
}

// The cursor may only stand inside the window when text is written into it.
void keep_cursor_in_window(screen_model& m) {
    const text_window& w = m.window;
    if (m.cursor_x < w.left || m.cursor_x > w.right || m.cursor_y < w.top || m.cursor_y > w.bottom) {
        m.cursor_x = w.left;
        m.cursor_y = w.top;
    }
}

// Stores the leading bytes of p[0..n) up to the first "\r" or "\n" at the cursor, which
// is inside the window with at least n columns right of it on its row; returns how many.
std::size_t put_run(screen_model& m, const unsigned char* p, std::size_t n) {
    const std::size_t stored = store_glyphs(m, m.cursor_x, m.cursor_y, p, n, m.attr);
    m.cursor_x += static_cast<int>(stored);
    return stored;
}

void format_into(std::vector<char>& out, const char* format, std::va_list args) {
    char small[256];
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) n = 0;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, small + n);
    } else {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
}

}  // namespace

void clrscr(console& con) {
    screen_model& m = con.model;
    const text_window& w = m.window;
    for (int y = w.top; y <= w.bottom; ++y) blank_row(m, y, w.left, w.right);
    m.cursor_x = w.left;
    m.cursor_y = w.top;
}

void textattr(console& con, std::uint8_t attribute) { con.model.attr = attribute; }

void normvideo(console& con) { con.model.attr = con.model.startup_attr; }

// Bytes that leave the cursor on its row (no "\r" or "\n", the last one left of the
// right column) are stored in one run; the rest byte by byte.
void put_text(console& con, std::string_view bytes) {
    screen_model& m = con.model;
    if (bytes.empty()) return;
    keep_cursor_in_window(m);
    const text_window w = m.window;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    const std::size_t room = static_cast<std::size_t>(w.right - m.cursor_x);
    const std::size_t run = put_run(m, p, size < room ? size : room);
    for (std::size_t i = run; i < size; ++i) {
        const unsigned char c = p[i];
        if (c == '\r') {
            m.cursor_x = w.left;
        } else if (c == '\n') {
            ++m.cursor_y;
        } else {
            store_cell(m, m.cursor_x, m.cursor_y, cell{c, m.attr});
            ++m.cursor_x;
        }
        if (m.cursor_x > w.right) {
            m.cursor_x = w.left;
            ++m.cursor_y;
        }
        if (m.cursor_y > w.bottom) {
            scroll_window(m, w.left, w.top, w.right, w.bottom);
            m.cursor_y = w.bottom;
        }
    }
}

void put_decimal(console& con, std::int64_t value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put_text(con, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void put_unsigned(console& con, std::uint64_t value) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put_text(con, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void vcprintf(console& con, const char* format, std::va_list args) {
    std::vector<char> text;
    format_into(text, format, args);
    put_text(con, std::string_view(text.data(), text.size()));
}

void cprintf(console& con, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    vcprintf(con, format, args);
    va_end(args);
}

void _setcursortype(console& con, int type) {
    con.model.cursor_visible = type != no_cursor;
    damage_row(con.model, con.model.cursor_y);
}

int getch(console& con) {
    if (con.keys == nullptr) return 0;
    console_refresh(con, true);  // whatever waits for a key has been shown first
    return con.keys->read_key();
}

std::uint64_t farcoreleft(console& con) {
    return con.memory != nullptr ? con.memory() : system_available_memory();
}

namespace {

// Standard output ignores the window: it writes at the cursor over the whole screen,
// each line feed ending the line (carriage return and line feed).
void take_stdout(screen_model& m, std::string_view text) {
    for (unsigned char c : text) {
        if (c == '\n') {
            m.cursor_x = 1;
            ++m.cursor_y;
        } else if (c == '\r') {
            m.cursor_x = 1;
        } else {
            // The cell keeps its attribute, as a teletype write does.
            store_cell(m, m.cursor_x, m.cursor_y, cell{c, m.at(m.cursor_x, m.cursor_y).attr});
            if (++m.cursor_x > screen_columns) {
                m.cursor_x = 1;
                ++m.cursor_y;
            }
        }
        if (m.cursor_y > screen_rows) {
            scroll_window(m, 1, 1, screen_columns, screen_rows);
            m.cursor_y = screen_rows;
        }
    }
}

}  // namespace

void console_stdout(console& con, std::string_view text) {
    take_stdout(con.model, text);
    if (con.view != nullptr)
        con.view->stdout_written(con.model);
    else
        write_all(con.stdout_fd, text);
}

void console_line_ends(console& con, std::size_t count) {
    take_stdout(con.model, std::string(count, '\n'));
    if (con.view != nullptr) con.view->stdout_written(con.model);
}

std::string row_text(const screen_model& model, int row) {
    std::string text(screen_columns, ' ');
    for (int x = 1; x <= screen_columns; ++x) text[x - 1] = static_cast<char>(model.at(x, row).ch);
    return text;
}

}  // namespace talvor
