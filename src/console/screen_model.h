// The in-memory 80 x 25 text screen: cells, current window, cursor and attributes.
// This is the truth of what the program shows; the terminal view only mirrors it.
#pragma once

#include <cstdint>

namespace talvor {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

// The attribute of a session that has not set one: light grey on black.
inline constexpr std::uint8_t startup_attribute = 7;

struct cell {
    std::uint8_t ch = ' ';                  // code page 437 byte
    std::uint8_t attr = startup_attribute;  // fg bits 0-3, bg bits 4-6, blink bit 7
    bool operator==(const cell&) const = default;
};

// A rectangle of the screen, 1-based and inclusive.
struct text_window {
    int left = 1;
    int top = 1;
    int right = screen_columns;
    int bottom = screen_rows;
    bool operator==(const text_window&) const = default;
};

struct screen_model {
    cell cells[screen_rows][screen_columns];
    text_window window;
    int cursor_x = 1;  // absolute screen column, 1-based
    int cursor_y = 1;  // absolute screen row, 1-based
    std::uint8_t attr = startup_attribute;
    std::uint8_t startup_attr = startup_attribute;
    bool cursor_visible = true;
    // One bit per row that changed since the view last took the damage.
    std::uint32_t damaged_rows = 0;

    const cell& at(int column, int row) const { return cells[row - 1][column - 1]; }
};

}  // namespace talvor
