// The console operations, read straight off the screen model.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/fixed_memory.h"
#include "support/scripted_keys.h"

namespace talvor {
namespace {

using testing::fixed_memory;
using testing::scripted_keys;

// Runs the console's operations without a terminal and compares the cells, attributes, window,
// cursor and damage bits they leave in the screen model with expected values. The tests share a
// fixture that gives each of them a fresh console. Tables of cases either rebuild the console for
// each case or run in sequence on one screen, where the order of the entries matters. Where input,
// frames or raw output count, a test hangs a scripted keyboard, a recording view or a pipe on the
// console and checks what passed through it. Positions in the model are 1-based screen columns and
// rows.
struct model_test : ::testing::Test {
    console con;
    // The fixture's own descriptor, kept apart from con.stdout_fd because tests rebuild con or
    // point it at a pipe, and TearDown must still close the one that SetUp opened.
    int null_fd = -1;
    void SetUp() override {
        null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        con.memory = fixed_memory;
        con.stdout_fd = null_fd;  // headless standard output must not reach the test's own
    }
    void TearDown() override { ::close(null_fd); }
    // Columns `first` to `last` of a row.
    std::string text(int row, int first = 1, int last = screen_columns) const {
        // Columns count from 1 and string positions from 0, and both ends are included: text(2, 5,
        // 5) takes one character at position 4.
        return row_text(con.model, row).substr(static_cast<std::size_t>(first - 1),
                                                static_cast<std::size_t>(last - first + 1));
    }
    std::uint8_t attr(int x, int y) const { return con.model.at(x, y).attr; }
    // Stores straight into the cells, so window, cursor, current attribute and damage bits stay as
    // they were. The attribute 0x1e differs from the starting 7, which lets a test tell an
    // untouched cell from a written one.
    void fill_screen(char c) {
        for (auto& row : con.model.cells)
            for (cell& x : row) x = cell{static_cast<std::uint8_t>(c), 0x1e};
    }
};

using ConsoleStart = model_test;

// The alias gives this test a suite name of its own on the same fixture. SetUp changes nothing in
// the model, so these are the values a console is constructed with.
TEST_F(ConsoleStart, WholeScreenWindowCursorHomeAttributeSeven) {
    const screen_model& m = con.model;
    EXPECT_EQ(m.window, (text_window{1, 1, 80, 25}));
    EXPECT_EQ(m.cursor_x, 1);
    EXPECT_EQ(m.cursor_y, 1);
    EXPECT_EQ(m.attr, 7);
    EXPECT_EQ(m.startup_attr, 7);
    EXPECT_TRUE(m.cursor_visible);
    // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them.
    for (int y = 1; y <= screen_rows; ++y)
        for (int x = 1; x <= screen_columns; ++x) ASSERT_EQ(m.at(x, y), (cell{' ', 7})) << x << "," << y;
}

// window: every valid rectangle becomes current with the cursor at its top-left;
// every invalid one leaves window and cursor as they were.
TEST_F(model_test, WindowValidAndInvalidCalls) {
    struct rect_case {
        int left, top, right, bottom;
        bool valid;
    };
    // The valid rows include single cells at two corners, so equal edges are allowed. The invalid
    // ones step one past each side of the screen, or have left greater than right or top greater
    // than bottom.
    const rect_case cases[] = {
        {1, 1, 80, 25, true},  {12, 2, 22, 2, true}, {80, 25, 80, 25, true}, {1, 1, 1, 1, true},
        {0, 1, 80, 25, false}, {1, 0, 80, 25, false}, {1, 1, 81, 25, false}, {1, 1, 80, 26, false},
        {5, 5, 4, 5, false},   {5, 5, 5, 4, false},   {-3, 2, 10, 2, false}, {81, 1, 81, 1, false},
    };
    for (const rect_case& c : cases) {
        // A fresh console per case keeps one case's window from reaching the next. The assignment
        // also resets the descriptor, which is why it is set again below.
        con = console{};
        con.stdout_fd = null_fd;
        // The starting window and the cursor after "ab" differ from the defaults and from the
        // window's own corner, so a refused call that still reset the window or homed the cursor
        // would show.
        window(con, 3, 4, 40, 20);
        cprintf(con, "ab");  // cursor at (5, 4)
        window(con, c.left, c.top, c.right, c.bottom);
        const screen_model& m = con.model;
        SCOPED_TRACE(::testing::Message() << "window(" << c.left << "," << c.top << "," << c.right << ","
                                          << c.bottom << ")");
        if (c.valid) {
            EXPECT_EQ(m.window, (text_window{c.left, c.top, c.right, c.bottom}));
            EXPECT_EQ(m.cursor_x, c.left);
            EXPECT_EQ(m.cursor_y, c.top);
        } else {
            EXPECT_EQ(m.window, (text_window{3, 4, 40, 20}));
            EXPECT_EQ(m.cursor_x, 5);
            EXPECT_EQ(m.cursor_y, 4);
        }
    }
}

TEST_F(model_test, ClrscrBlanksOnlyTheWindowInTheCurrentAttribute) {
    fill_screen('#');
    window(con, 10, 5, 20, 7);
    // Moves the cursor off the window's corner to (13, 5), so that the check for (10, 5) at the
    // end proves clrscr brought it back.
    cprintf(con, "xyz");
    // Set after the text was written in 7: the blanks must take the attribute current at the
    // clear, not the one the cells had.
    textattr(con, 0x4e);
    clrscr(con);
    for (int y = 1; y <= screen_rows; ++y)
        for (int x = 1; x <= screen_columns; ++x) {
            const bool inside = x >= 10 && x <= 20 && y >= 5 && y <= 7;
            ASSERT_EQ(con.model.at(x, y), inside ? (cell{' ', 0x4e}) : (cell{'#', 0x1e})) << x << "," << y;
        }
    EXPECT_EQ(con.model.cursor_x, 10);
    EXPECT_EQ(con.model.cursor_y, 5);
}

TEST_F(model_test, TextattrAndNormvideoChooseTheAttributeOfLaterOutput) {
    window(con, 1, 1, 80, 1);
    textattr(con, 14);
    cprintf(con, "Y");
    // 135 is 0x87, above 127, so the top bit of the attribute has to survive in the cell.
    textattr(con, 135);
    cprintf(con, "B");
    normvideo(con);
    cprintf(con, "n");
    EXPECT_EQ(text(1, 1, 3), "YBn");
    EXPECT_EQ(attr(1, 1), 14);
    EXPECT_EQ(attr(2, 1), 135);
    EXPECT_EQ(attr(3, 1), 7);
    EXPECT_EQ(con.model.attr, 7);
}

// cprintf in a window: "\r", "\n", other bytes, wrapping and the scroll.
struct write_case {
    const char* name;
    text_window win;
    std::vector<std::string> writes;   // each one cprintf("%s")
    std::vector<std::string> rows;     // the window's rows afterwards, top to bottom
    // Screen positions, not places inside the window: "abc" in a window starting at column 5, row
    // 3 ends at (8, 3).
    int cursor_x, cursor_y;
};

TEST_F(model_test, CprintfRulesInAWindow) {
    // Filling the last cell of the bottom row scrolls at once, without waiting for another
    // character. Thirty characters in the 10 by 3 window therefore lose the first ten and leave a
    // blank bottom row with the cursor at (5, 5). In a one-row window the same rule wipes the row:
    // of 13 characters in 11 columns, the first 11 scroll away, "23" stays and the cursor stands
    // at 12 + 2 = 14.
    const write_case cases[] = {
        {"plain text", {5, 3, 14, 5}, {"abc"}, {"abc       ", "          ", "          "}, 8, 3},
        {"CR to the left column", {5, 3, 14, 5}, {"abcdef\rXY"}, {"XYcdef    ", "          ", "          "}, 7, 3},
        {"LF one row down, same column", {5, 3, 14, 5}, {"abc\ndef"}, {"abc       ", "   def    ", "          "}, 11, 4},
        {"CR LF starts the next row", {5, 3, 14, 5}, {"ab\r\ncd"}, {"ab        ", "cd        ", "          "}, 7, 4},
        {"wraps past the right column", {5, 3, 14, 5}, {"0123456789AB"}, {"0123456789", "AB        ", "          "}, 7, 4},
        {"exactly the width: cursor to the next row", {5, 3, 14, 5}, {"0123456789"}, {"0123456789", "          ", "          "}, 5, 4},
        {"last cell of the bottom row scrolls at once", {5, 3, 14, 5}, {"0123456789abcdefghijklmnopqrst"},
         {"abcdefghij", "klmnopqrst", "          "}, 5, 5},
        {"LF on the bottom row scrolls", {5, 3, 14, 5}, {"top\r\nmid\r\nbot\n"}, {"mid       ", "bot       ", "          "}, 8, 5},
        {"two scrolls", {5, 3, 14, 5}, {"a\r\nb\r\nc\r\nd\r\ne"}, {"c         ", "d         ", "e         "}, 6, 5},
        {"one-row window, shorter text", {12, 2, 22, 2}, {"1234"}, {"1234       "}, 16, 2},
        {"one-row window, n == w goes blank", {12, 2, 22, 2}, {"12345678901"}, {"           "}, 12, 2},
        {"one-row window, n > w keeps n mod w", {12, 2, 22, 2}, {"1234567890123"}, {"23         "}, 14, 2},
        {"one-row window, n == 2w goes blank", {1, 1, 4, 1}, {"abcdefgh"}, {"    "}, 1, 1},
        {"two-column window takes one character", {79, 24, 80, 24}, {"x"}, {"x "}, 80, 24},
        {"one-row LF blanks the row", {12, 2, 22, 2}, {"ab\ncd"}, {"  cd       "}, 16, 2},
        {"nothing behind is cleared", {12, 2, 22, 2}, {"12345", "\rab"}, {"ab345      "}, 14, 2},
        {"other control bytes are glyphs", {1, 1, 10, 1}, {"\t\b\x07\x1b[m"}, {"\t\b\x07\x1b[m    "}, 7, 1},
        {"1x1 window", {40, 12, 40, 12}, {"z"}, {" "}, 40, 12},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.name);
        con = console{};
        window(con, c.win.left, c.win.top, c.win.right, c.win.bottom);
        for (const std::string& w : c.writes) cprintf(con, "%s", w.c_str());
        // Entry i of rows belongs to screen row top + i and spans just the window's columns, so
        // each string must be as long as the window is wide.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(text(c.win.top + static_cast<int>(i), c.win.left, c.win.right), c.rows[i]) << "row " << i;
        EXPECT_EQ(con.model.cursor_x, c.cursor_x);
        EXPECT_EQ(con.model.cursor_y, c.cursor_y);
        // Nothing outside the window is touched.
        for (int y = 1; y <= screen_rows; ++y)
            for (int x = 1; x <= screen_columns; ++x)
                if (x < c.win.left || x > c.win.right || y < c.win.top || y > c.win.bottom) {
                    ASSERT_EQ(con.model.at(x, y), (cell{' ', 7})) << x << "," << y;
                }
    }
}

TEST_F(model_test, ScrollMovesCellsWithTheirAttributesAndBlanksInTheCurrentOne) {
    fill_screen('#');
    // Three columns by two rows: "abc" fills row 2 and wraps, "def" fills row 3 and its last
    // letter triggers the scroll.
    window(con, 2, 2, 4, 3);
    textattr(con, 0x21);
    cprintf(con, "abc");
    textattr(con, 0x5a);
    cprintf(con, "def");  // the last cell of the bottom row: the window scrolls
    EXPECT_EQ(text(2, 2, 4), "def");
    EXPECT_EQ(text(3, 2, 4), "   ");
    // Row 2 held 0x21 from "abc" before the scroll, so 0x5a here shows that the attributes moved
    // up together with the characters.
    EXPECT_EQ(attr(2, 2), 0x5a);
    EXPECT_EQ(attr(2, 3), 0x5a);  // the blank row takes the attribute current at the scroll
    // The rows above and below and the columns at both sides keep their '#': the scroll is
    // confined to the window.
    EXPECT_EQ(text(1), std::string(80, '#'));
    EXPECT_EQ(text(2, 1, 1), "#");
    EXPECT_EQ(text(2, 5, 5), "#");
    EXPECT_EQ(text(4), std::string(80, '#'));
}

TEST_F(model_test, CprintfFormatsLikePrintf) {
    struct format_case {
        std::string expected;
        std::string got;
    };
    // Row 1 of a fresh console after `write`, trailing blanks cut.
    auto shown = [](void (*write)(console&)) {
        console con;
        window(con, 1, 1, 80, 1);
        write(con);
        std::string row = row_text(con.model, 1);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        return row.substr(0, row.find_last_not_of(' ') + 1);
    };
    // The calls run while the table is being built, each on its own console. The '|' after "%-4d"
    // keeps the padding blanks from being cut off with the rest of the row.
    const format_case cases[] = {
        {"42", shown([](console& c) { cprintf(c, "%d", 42); })},
        {"-7  |", shown([](console& c) { cprintf(c, "%-4d|", -7); })},
        {"2147483647", shown([](console& c) { cprintf(c, "%ld", 2147483647L); })},
        {"   5", shown([](console& c) { cprintf(c, "%4u", 5u); })},
        {"x=\"hi\"", shown([](console& c) { cprintf(c, "x=\"%s\"", "hi"); })},
        {"100%", shown([](console& c) { cprintf(c, "100%%"); })},
    };
    for (const format_case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(model_test, CprintfLongerThanAnyBufferIsWrittenWhole) {
    std::string text300(300, 'a');
    // Every seventh letter is a capital that changes with its position (A, H, O, V, C, ...), so a
    // piece lost, repeated or out of order would not match, as it could in a run of equal letters.
    for (std::size_t i = 0; i < text300.size(); i += 7) text300[i] = static_cast<char>('A' + i % 26);
    cprintf(con, "%s", text300.c_str());
    std::string screen;
    for (int row = 1; row <= 4; ++row) screen += row_text(con.model, row);
    EXPECT_EQ(screen.substr(0, 300), text300);
    // 300 is 3 * 80 + 60: three full rows, then 60 characters on row 4, which leaves the cursor in
    // column 61.
    EXPECT_EQ(con.model.cursor_x, 300 % 80 + 1);
    EXPECT_EQ(con.model.cursor_y, 4);
}

TEST_F(model_test, PutDecimalAndUnsignedWriteWhatCprintfWrites) {
    // Covers zero, both signs, the 16-bit and 32-bit limits and a value that needs more than 32
    // bits. The output of cprintf on a second fresh console is the expected result.
    const std::int64_t values[] = {0, 1, -1, 95, 32767, -32768, INT32_MAX, INT32_MIN, 1234567890123LL};
    for (std::int64_t v : values) {
        console a, b;
        cprintf(a, "%lld", static_cast<long long>(v));
        put_decimal(b, v);
        EXPECT_EQ(row_text(a.model, 1), row_text(b.model, 1)) << v;
        EXPECT_EQ(a.model.cursor_x, b.model.cursor_x) << v;
    }
    const std::uint64_t unsigned_values[] = {0, 640, 4294967295u, 17179869184u};
    for (std::uint64_t v : unsigned_values) {
        console a, b;
        cprintf(a, "%llu", static_cast<unsigned long long>(v));
        put_unsigned(b, v);
        EXPECT_EQ(row_text(a.model, 1), row_text(b.model, 1)) << v;
    }
}

// One script on one screen, the damage taken before each step: a row is damaged where a
// step changed a cell of it, and only there.
TEST_F(model_test, DamagedRowsAreTheRowsThatChanged) {
    const cell marks[3] = {{'a', 0x1e}, {'b', 0x1e}, {'c', 0x1e}};
    // The same screen as con except for the marks in row 9, columns 1 to 3. Copying from column 4
    // on therefore changes nothing, while copying from column 1 does.
    console other;
    other.model = con.model;
    put_cells(other, 1, 9, marks, 3);
    struct damage_step {
        const char* what;
        std::function<void(console&)> act;
        // Row n is bit n - 1, so 1u << 2 stands for row 3 and 0b011u << 2 for rows 3 and 4.
        std::uint32_t damaged;
    };
    // The steps build on each other and cannot be reordered: a repeated write expects no damage
    // because the step before it left the same cells. In the scroll that moves text, the window is
    // still rows 5 to 7, so gotoxy(1, 3) is row 7. The "z" is written there and moves up to row 6,
    // which damages rows 6 and 7, bits 5 and 6. The attribute step sets 7 again so that later
    // steps write in it.
    const damage_step steps[] = {
        {"a new character", [](console& c) { window(c, 1, 3, 80, 3); cprintf(c, "x"); }, 1u << 2},
        {"the same character again", [](console& c) { window(c, 1, 3, 80, 3); cprintf(c, "x"); }, 0},
        {"the same character in another attribute",
         [](console& c) { textattr(c, 0x1f); window(c, 1, 3, 80, 3); cprintf(c, "x"); textattr(c, 7); }, 1u << 2},
        {"a long run over blanks", [](console& c) { window(c, 1, 4, 80, 4); cprintf(c, "%60s", "y"); }, 1u << 3},
        {"the long run again", [](console& c) { window(c, 1, 4, 80, 4); cprintf(c, "%60s", "y"); }, 0},
        {"clrscr over rows 3 to 5, 5 blank already", [](console& c) { window(c, 1, 3, 80, 5); clrscr(c); },
         0b011u << 2},
        {"clrscr over blank rows", [](console& c) { window(c, 1, 5, 80, 7); clrscr(c); }, 0},
        {"a scroll of blank rows", [](console& c) { cprintf(c, "\n\n\n"); }, 0},
        {"a scroll that moves text", [](console& c) { gotoxy(c, 1, 3); cprintf(c, "z\n"); }, 0b011u << 5},
        {"put_cells", [&](console& c) { put_cells(c, 78, 10, marks, 3); }, 1u << 9},
        {"put_cells of the same cells", [&](console& c) { put_cells(c, 78, 10, marks, 3); }, 0},
        {"blank_text of blanks", [](console& c) { blank_text(c, 1, 10, 20); }, 0},
        {"blank_text of text", [](console& c) { blank_text(c, 79, 10, 2); }, 1u << 9},
        {"copy_cells of what is there", [&](console& c) { copy_cells(c, other.model, 4, 9, 40); }, 0},
        {"copy_cells of other cells", [&](console& c) { copy_cells(c, other.model, 1, 9, 80); }, 1u << 8},
    };
    for (const damage_step& step : steps) {
        // Cleared before the step so that the bits compared below come from this step alone.
        con.model.damaged_rows = 0;
        step.act(con);
        EXPECT_EQ(con.model.damaged_rows, step.damaged) << step.what;
    }
    con.model.damaged_rows = 0;
    window(con, 1, 1, 80, 25);
    // No step touched row 1, so these are blanks written over blanks from the cursor that window
    // has just put at (1, 1). The "Q" then lands in column 11 of the same row, which is bit 0.
    const std::string row_1 = text(1);
    console_stdout(con, row_1.substr(0, 10));
    EXPECT_EQ(con.model.damaged_rows, 0u) << "standard output over the same characters";
    console_stdout(con, "Q");
    EXPECT_EQ(con.model.damaged_rows, 1u) << "standard output of a new character";
}

// The fixed-place writes store what they are given where they are told, clipped to the
// row, and move neither window nor cursor; a place off the screen changes nothing.
TEST_F(model_test, FixedPlaceWritesStoreTheirCellsAndLeaveWindowAndCursor) {
    fill_screen('.');
    window(con, 10, 5, 30, 6);
    // Places the cursor at (12, 6), away from the window's corner, so that a write which moved or
    // homed it would be noticed. The console is not rebuilt between the cases, so this position
    // has to hold through all of them.
    gotoxy(con, 3, 2);
    // The low digit of each attribute equals its character, so a character stored with its
    // neighbour's attribute would show.
    const cell given[4] = {{'1', 0x21}, {'2', 0x22}, {'3', 0x23}, {'4', 0x24}};
    console source;
    put_cells(source, 1, 12, given, 4);
    // Hides the struct of the same name at namespace scope for the rest of this test.
    struct write_case {
        const char* what;
        std::function<void(console&)> act;
        int row;
        const char* text;   // the row's first and last five columns after the write, "|" between
        const char* attrs;  // their attributes' low digits
    };
    // Four cells put at column 78 fill columns 78 to 80 with 1, 2 and 3, and the fourth is
    // dropped. The last case must follow the one before it: it expects row 12 still to hold the
    // "23" copied there.
    const write_case cases[] = {
        {"put_cells at the left", [&](console& c) { put_cells(c, 1, 2, given, 4); }, 2, "1234.|.....", "1234e|eeeee"},
        {"put_cells clipped at the right", [&](console& c) { put_cells(c, 78, 3, given, 4); }, 3, ".....|..123",
         "eeeee|ee123"},
        {"put_cells off the screen",
         [&](console& c) {
             put_cells(c, 81, 4, given, 4);
             put_cells(c, 0, 4, given, 4);
             put_cells(c, 1, 26, given, 4);
         },
         4, ".....|.....", "eeeee|eeeee"},
        {"blank_text keeps attributes", [&](console& c) { put_cells(c, 1, 7, given, 4); blank_text(c, 2, 7, 2); }, 7,
         "1  4.|.....", "1234e|eeeee"},
        {"blank_text clipped at the right", [](console& c) { blank_text(c, 79, 8, 5); }, 8, ".....|...  ",
         "eeeee|eeeee"},
        {"copy_cells from another model", [&](console& c) { copy_cells(c, source.model, 2, 12, 2); }, 12,
         ".23..|.....", "e23ee|eeeee"},
        {"copy_cells off the screen", [&](console& c) { copy_cells(c, source.model, 81, 12, 2); }, 12,
         ".23..|.....", "e23ee|eeeee"},
    };
    for (const write_case& w : cases) {
        w.act(con);
        const std::string row = text(w.row);
        std::string attrs;
        // Ten attributes, for columns 1 to 5 and 76 to 80, each as one hex digit. An untouched
        // cell with 0x1e gives 'e'.
        for (int x : {1, 2, 3, 4, 5, 76, 77, 78, 79, 80}) attrs += "0123456789abcdef"[attr(x, w.row) & 0xf];
        // Position 75 is column 76, so substr(75) is the last five columns.
        EXPECT_EQ(row.substr(0, 5) + "|" + row.substr(75), w.text) << w.what;
        EXPECT_EQ(attrs.substr(0, 5) + "|" + attrs.substr(5), w.attrs) << w.what;
        EXPECT_EQ(con.model.window, (text_window{10, 5, 30, 6})) << w.what;
        EXPECT_EQ(con.model.cursor_x, 12) << w.what;
        EXPECT_EQ(con.model.cursor_y, 6) << w.what;
    }
}

// gotoxy counts from the window's top-left; a place outside the window changes nothing.
TEST_F(model_test, GotoxyMovesTheCursorInsideTheWindowOnly) {
    window(con, 10, 5, 30, 7);
    // The cases run in order on one cursor. After (5, 2) has put it at (14, 6), the refused calls
    // must all leave it there. The window is 21 columns wide, so x = 21 reaches 10 + 21 - 1 = 30,
    // while 22 is refused.
    const struct {
        int x, y;
        int cursor_x, cursor_y;
    } cases[] = {{1, 1, 10, 5}, {21, 3, 30, 7}, {5, 2, 14, 6}, {22, 1, 14, 6}, {1, 4, 14, 6},
                 {0, 1, 14, 6}, {1, 0, 14, 6}, {21, 1, 30, 5}};
    for (const auto& c : cases) {
        gotoxy(con, c.x, c.y);
        EXPECT_EQ(con.model.cursor_x, c.cursor_x) << c.x << "," << c.y;
        EXPECT_EQ(con.model.cursor_y, c.cursor_y) << c.x << "," << c.y;
    }
    EXPECT_EQ(con.model.window, (text_window{10, 5, 30, 7}));
}

TEST_F(model_test, SetCursorTypeHidesAndShows) {
    // The cursor is hidden again before solid_cursor, since otherwise that case would pass on the
    // visibility left by normal_cursor.
    const struct {
        int type;
        bool visible;
    } cases[] = {{no_cursor, false}, {normal_cursor, true}, {no_cursor, false}, {solid_cursor, true}};
    for (auto c : cases) {
        _setcursortype(con, c.type);
        EXPECT_EQ(con.model.cursor_visible, c.visible) << c.type;
    }
}

// A view that records what it was asked to do.
struct recording_view final : console_view {
    std::vector<bool> presents;  // the `force` of each present
    int stdout_frames = 0;
    std::string screen_at_stdout;
    void present(screen_model&, bool force) override { presents.push_back(force); }
    void stdout_written(screen_model& model) override {
        ++stdout_frames;
        screen_at_stdout = row_text(model, model.cursor_y - 1);
    }
};

TEST_F(model_test, KbhitAndGetchFollowTheKeyboard) {
    EXPECT_FALSE(kbhit(con)) << "no keyboard: no key is ever waiting";
    // The 0 followed by 72 is one extended key, the up arrow, which arrives through two getch
    // calls.
    scripted_keys keys({{0, 'p'}, {0, 0}, {0, 72}});
    recording_view view;
    con.keys = &keys;
    con.view = &view;
    ASSERT_TRUE(kbhit(con));
    EXPECT_TRUE(kbhit(con)) << "the key stays waiting";
    EXPECT_EQ(getch(con), 'p');
    EXPECT_EQ(getch(con), 0);
    EXPECT_EQ(getch(con), 72);
    EXPECT_FALSE(kbhit(con));
    // Three entries for three getch calls also show that the kbhit calls made with the view
    // attached presented nothing.
    EXPECT_EQ(view.presents, (std::vector<bool>{true, true, true})) << "every getch shows a frame first";
}

TEST_F(model_test, FarcoreleftAsksTheProbeOrTheSystem) {
    EXPECT_EQ(farcoreleft(con), 512u * 1024);
    // Without a probe the system is asked. Its answer must exceed 1 MiB, which also tells it apart
    // from the probe's 512 KiB.
    con.memory = nullptr;
    const std::uint64_t system = farcoreleft(con);
    EXPECT_GT(system, 1024u * 1024u);
    // Free memory changes all the time, so two equal answers in a row rest on the first reading
    // being kept for a short while.
    EXPECT_EQ(farcoreleft(con), system) << "read again at most a few times a second";
}

TEST_F(model_test, RefreshGoesToTheViewUnforcedByDefault) {
    recording_view view;
    con.view = &view;
    console_refresh(con);
    console_refresh(con, true);
    EXPECT_EQ(view.presents, (std::vector<bool>{false, true}));
}

// Standard output: at the cursor whatever the window, cells keep their attributes,
// "\n" ends the line, column 80 wraps and a line feed on row 25 scrolls the screen.
TEST_F(model_test, StandardOutputWritesAtTheCursorOverTheWholeScreen) {
    recording_view view;
    con.view = &view;
    fill_screen('.');
    window(con, 30, 10, 40, 12);
    cprintf(con, "ab");  // cursor at (32, 10)
    console_stdout(con, "Cannot open: \"X\"\nnext");
    // The 16 characters start at column 32 and end at 47, straight through the window's right edge
    // at column 40.
    EXPECT_EQ(text(10, 30, 50), "abCannot open: \"X\"...");
    EXPECT_EQ(attr(33, 10), 0x1e) << "the cell keeps its attribute";
    // The line end goes to column 1 of the screen, not to the window's left column 30 and not
    // straight down as "\n" does in cprintf.
    EXPECT_EQ(text(11, 1, 6), "next..");
    EXPECT_EQ(con.model.cursor_x, 5);
    EXPECT_EQ(con.model.cursor_y, 11);
    EXPECT_EQ(con.model.window, (text_window{30, 10, 40, 12})) << "the window stays";
    // The view is told once for the whole call, although the text spans two lines.
    EXPECT_EQ(view.stdout_frames, 1);
}

TEST_F(model_test, StandardOutputWrapsAtColumnEightyAndScrollsOnRowTwentyFive) {
    for (int y = 1; y <= screen_rows; ++y) {
        // A one-row window for each row numbers the screen without scrolling it, so the text at
        // the top later tells how far it moved.
        window(con, 1, y, 80, y);
        cprintf(con, "row%02d", y);
    }
    window(con, 1, 1, 80, 1);
    console_stdout(con, std::string(23, '\n'));
    EXPECT_EQ(con.model.cursor_y, 24);
    EXPECT_EQ(text(1, 1, 5), "row01") << "23 line ends from row 1 do not scroll";
    // From row 24 the first line feed reaches row 25 and the second scrolls by one, which brings
    // "row02" to the top.
    console_stdout(con, "\n\n");
    EXPECT_EQ(con.model.cursor_y, 25);
    EXPECT_EQ(text(1, 1, 5), "row02") << "a line feed on row 25 scrolls the whole screen";
    EXPECT_EQ(text(24, 1, 5), "row25");
    EXPECT_EQ(text(25), std::string(80, ' '));
    // Starting at column 1 of row 25, 80 characters fill the row, and the other five go to the new
    // bottom row after the scroll, leaving the cursor in column 6.
    console_stdout(con, std::string(85, 'w'));
    EXPECT_EQ(text(24), std::string(80, 'w')) << "the 81st character wrapped and scrolled";
    EXPECT_EQ(text(25, 1, 6), "wwwww ");
    EXPECT_EQ(con.model.cursor_x, 6);
}

TEST_F(model_test, HeadlessStandardOutputGoesToItsDescriptorAsItStands) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    con.stdout_fd = pipe_fds[1];
    console_stdout(con, "No output file specified!\nExiting...7\n");
    ::close(pipe_fds[1]);
    char buffer[128];
    // The short text fits in the pipe, so one thread can write it first and read it afterwards.
    // With the write end closed, an empty pipe gives 0 here instead of blocking.
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    ::close(pipe_fds[0]);
    // A failed read returns -1, which counts as an empty string, so the comparison fails instead
    // of building a string of a huge length.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0)),
              "No output file specified!\nExiting...7\n");
    EXPECT_EQ(text(1, 1, 25), "No output file specified!") << "the model takes it too";
    EXPECT_EQ(con.model.cursor_y, 3);
}

// Line ends that only move the cursor: the model and the view take them like standard
// output; headless nothing is written.
TEST_F(model_test, LineEndsMoveTheCursorAndPrintNothingHeadless) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    con.stdout_fd = pipe_fds[1];
    fill_screen('.');
    window(con, 10, 5, 20, 6);
    cprintf(con, "ab");
    console_line_ends(con, 3);
    // From (12, 5), three line ends lead to column 1 of row 8.
    EXPECT_EQ(con.model.cursor_x, 1);
    EXPECT_EQ(con.model.cursor_y, 8);
    EXPECT_EQ(text(8, 1, 5), ".....") << "no cell is written";
    // From row 8, 17 line ends reach row 25 and the other three scroll the screen.
    console_line_ends(con, 20);
    EXPECT_EQ(con.model.cursor_y, 25);
    EXPECT_EQ(text(25), std::string(80, ' ')) << "past row 25 the whole screen scrolls";
    // Anything the line ends had sent to the descriptor would stand before this "x" in the pipe.
    console_stdout(con, "x");
    ::close(pipe_fds[1]);
    char buffer[64];
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    ::close(pipe_fds[0]);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0)), "x") << "only the text was written";

    recording_view view;
    con.view = &view;
    console_line_ends(con, 1);
    EXPECT_EQ(view.stdout_frames, 1) << "a view shows them at once";
}

}  // namespace
}  // namespace talvor
