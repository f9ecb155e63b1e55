// Frames played on a small terminal: after every frame the terminal shows the model
// (clipped to its size), the cursor stands at the model's cursor, and a frame holds
// only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/console.h"
#include "console/frame.h"
#include "console/vt_screen.h"

namespace talvor {
namespace {

using testing::vt_cell;
using testing::vt_screen;

// A view's frame: what build_frame makes of the model and its damage.
std::string frame_of(shown_screen& shown, screen_model& model, terminal_size size) {
    // The damage is cleared only after build_frame has read it, so the next frame looks at the
    // rows changed since this one. `shown` carries what the terminal is taken to show from frame
    // to frame, so every frame returned must be played or deliberately dropped.
    std::string out;
    build_frame(out, shown, model, model.damaged_rows, size);
    model.damaged_rows = 0;
    return out;
}

// Every way the terminal differs from the model, as text ("" when it shows the model).
std::string differences(vt_screen& vt, const screen_model& model) {
    std::string faults;
    for (const std::string& f : vt.faults) faults += f + "\n";
    const int columns = std::min(vt.columns, screen_columns);
    const int rows = std::min(vt.rows, screen_rows);
    // When the terminal is no larger than the model either way, its bottom-right cell is left
    // unwritten: at 60x20 that is (60, 20). At 81x25 one column is to spare, and (80, 25) is
    // painted as usual.
    const bool last_cell_inside = vt.columns <= screen_columns && vt.rows <= screen_rows;
    for (int y = 1; y <= vt.rows; ++y)
        for (int x = 1; x <= vt.columns; ++x) {
            const bool painted = x <= columns && y <= rows && !(last_cell_inside && x == vt.columns && y == vt.rows);
            // Byte 0 shows as a blank, like the space.
            vt_cell want{-1, -1};
            // Cells outside the painted area keep -1, the mark of a cell not written since the
            // clear, so painting too much is reported just like painting too little.
            if (painted) want = vt_cell{model.at(x, y).ch == 0 ? ' ' : model.at(x, y).ch, model.at(x, y).attr};
            // Cuts the report off at about 2000 characters, since a badly wrong screen would
            // otherwise list every cell; the result is still not empty.
            if (!(vt.at(x, y) == want) && faults.size() < 2000)
                faults += "cell " + std::to_string(x) + "," + std::to_string(y) + " shows " +
                          std::to_string(vt.at(x, y).byte) + "/" + std::to_string(vt.at(x, y).attr) +
                          " wants " + std::to_string(want.byte) + "/" + std::to_string(want.attr) + "\n";
        }
    // A model cursor beyond a small terminal is expected at its nearest edge: column 70 becomes 60
    // on a terminal 60 wide. A wrap still pending counts as a fault even if the coordinates agree.
    const int cx = std::min(model.cursor_x, columns), cy = std::min(model.cursor_y, rows);
    if (vt.x != cx || vt.y != cy || vt.pending_wrap)
        faults += "cursor at " + std::to_string(vt.x) + "," + std::to_string(vt.y) + " wants " +
                  std::to_string(cx) + "," + std::to_string(cy) + "\n";
    if (vt.cursor_visible != model.cursor_visible) faults += "cursor visibility\n";
    return faults;
}

// A screen with every byte and many attributes on it.
void paint_sample(console& con) {
    for (int y = 1; y <= screen_rows; ++y) {
        window(con, 1, y, 80, y);
        // Stops at column 79, because the 80th character would scroll the one-row window and blank
        // the row just painted.
        for (int x = 1; x < screen_columns; ++x) {
            textattr(con, static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff));
            // The values run on without a gap from row to row, 80 to 158 on row 1 and 159 onward
            // on row 2, so all 256 come up several times. CR and LF are replaced because they
            // would move the cursor instead of leaving a glyph.
            const int byte = (y * 79 + x) & 0xff;
            put_text(con, std::string(1, static_cast<char>(byte == '\r' || byte == '\n' ? '*' : byte)));
        }
    }
    window(con, 1, 1, 80, 25);
}

const terminal_size sizes[] = {{80, 25}, {60, 20}, {100, 30}, {80, 24}, {81, 25}, {79, 26}, {20, 5}};

TEST(Frame, FirstFrameClearsThenPaintsTheModelClipped) {
    for (terminal_size size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        console con;
        paint_sample(con);
        window(con, 30, 12, 50, 14);
        cprintf(con, "cursor");
        shown_screen shown;
        vt_screen vt(size.columns, size.rows);
        // Cells the frame does not paint must come from its clear; any '?' that survives is
        // reported as a difference.
        for (vt_cell& c : vt.grid) c = vt_cell{'?', 0x12};  // whatever was there before
        const std::string bytes = frame_of(shown, con.model, size);
        EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << "colours reset, then the clear";
        vt.play(bytes);
        EXPECT_EQ(differences(vt, con.model), "");
    }
}

TEST(Frame, TheLastCellOfAnEightyByTwentyFiveTerminalIsNeverWritten) {
    console con;
    con.model.cells[24][79] = cell{'b', 7};  // no console call writes there without scrolling
    shown_screen shown;
    vt_screen vt(80, 25);
    vt.play(frame_of(shown, con.model, {80, 25}));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(vt.faults.empty()) << vt.faults.front();
    EXPECT_EQ(vt.at(80, 25).byte, -1);
    vt_screen taller(80, 26);
    shown_screen shown_taller;
    // The damage was already cleared by the frame above, yet 'b' has to appear: a new
    // `shown_screen` makes the frame paint every row, whatever the damage says.
    taller.play(frame_of(shown_taller, con.model, {80, 26}));
    EXPECT_EQ(taller.at(80, 25).byte, 'b') << "a taller terminal does not scroll there";
}

TEST(Frame, AnUnchangedModelCostsNothing) {
    console con;
    paint_sample(con);
    shown_screen shown;
    frame_of(shown, con.model, {80, 25});
    EXPECT_EQ(frame_of(shown, con.model, {80, 25}), "");
    // Damage only selects the rows to compare; cells equal to what is shown still produce no
    // output.
    con.model.damaged_rows = ~0u;  // damaged but equal
    EXPECT_EQ(frame_of(shown, con.model, {80, 25}), "");
}

// After a first frame of a blank screen in attribute 7 with the cursor hidden at (1, 1).
TEST(Frame, SmallChangesMakeSmallFrames) {
    struct change_case {
        const char* name;
        void (*change)(console&);
        const char* expected;
    };
    // The exact bytes fix the cheapest moves: "\r" or "\r\n" instead of a positioning sequence
    // where they suffice, and "\x1b[9C" in four bytes instead of nine blanks, while a single blank
    // is simply written again.
    const change_case cases[] = {
        {"one cell", [](console& c) { window(c, 10, 5, 20, 5); cprintf(c, "x"); window(c, 1, 1, 80, 25); },
         "\x1b[5;10Hx\x1b[H"},
        {"a run of cells", [](console& c) { window(c, 1, 2, 80, 2); cprintf(c, "abc"); window(c, 1, 1, 80, 25); },
         "\r\nabc\x1b[H"},
        {"a colour change", [](console& c) { textattr(c, 14); cprintf(c, "Y"); window(c, 1, 1, 80, 25); },
         "\x1b[93mY\r"},
        {"a short gap is rewritten", [](console& c) { cprintf(c, "a b"); window(c, 1, 1, 80, 25); },
         "a b\r"},
        {"a long gap is skipped", [](console& c) { cprintf(c, "a         b"); window(c, 1, 1, 80, 25); },
         "a\x1b[9Cb\r"},
        {"cursor moves only", [](console& c) { window(c, 1, 3, 80, 3); }, "\x1b[3H"},
        {"cursor shown", [](console& c) { _setcursortype(c, normal_cursor); }, "\x1b[?25h"},
        {"the next row's start", [](console& c) { window(c, 5, 1, 80, 1); cprintf(c, "z"); window(c, 1, 2, 80, 2); },
         "\x1b[4Cz\r\n"},
    };
    for (const change_case& c : cases) {
        SCOPED_TRACE(c.name);
        console con;
        _setcursortype(con, no_cursor);
        shown_screen shown;
        vt_screen vt(80, 25);
        vt.play(frame_of(shown, con.model, {80, 25}));
        c.change(con);
        const std::string bytes = frame_of(shown, con.model, {80, 25});
        // Playing the bytes proves that they have the right effect, so an expected string that is
        // short but wrong cannot pass.
        vt.play(bytes);
        EXPECT_EQ(differences(vt, con.model), "");
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(Frame, RandomEditsKeepTheTerminalInStep) {
    for (terminal_size size : sizes) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        // Seeded from the size, 6020 for 60x20, so a failing round comes back on every run of the
        // same build.
        std::mt19937 random(static_cast<unsigned>(size.columns * 100 + size.rows));
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        console con;
        shown_screen shown;
        vt_screen vt(size.columns, size.rows);
        for (int round = 0; round < 300; ++round) {
            const int edits = pick(1, 6);
            for (int e = 0; e < edits; ++e) {
                switch (pick(0, 5)) {
                    case 0: {
                        const int l = pick(1, 80), t = pick(1, 25);
                        // The right and bottom edges are drawn from the left and top ones upward,
                        // so the rectangle is valid and the window really changes.
                        window(con, l, t, pick(l, 80), pick(t, 25));
                        break;
                    }
                    case 1: textattr(con, static_cast<std::uint8_t>(pick(0, 255))); break;
                    case 2: clrscr(con); break;
                    case 3: _setcursortype(con, pick(0, 1) ? normal_cursor : no_cursor); break;
                    default: {
                        std::string text(static_cast<std::size_t>(pick(1, 90)), ' ');
                        for (char& ch : text) ch = static_cast<char>(pick(0, 255));
                        put_text(con, text);
                    }
                }
            }
            // About one round in 21 overwrites the terminal behind the frame's back. forget_shown
            // has to go with it, or the next frame would compare against a screen that is no
            // longer there and leave '#' cells standing.
            if (pick(0, 20) == 0) {
                forget_shown(shown);
                for (vt_cell& c : vt.grid) c = vt_cell{'#', 0x70};
            }
            vt.play(frame_of(shown, con.model, size));
            const std::string faults = differences(vt, con.model);
            // Stops at the first bad round, because later frames build on the terminal's state and
            // would only repeat the fault.
            ASSERT_EQ(faults, "") << "round " << round;
        }
    }
}

TEST(Frame, OnlyDamagedRowsAreLookedAt) {
    console con;
    shown_screen shown;
    frame_of(shown, con.model, {80, 25});
    // The indexes count from 0, so this is column 5 of row 5, the place that "\x1b[5;5H" addresses
    // below and the row that bit 4 marks.
    con.model.cells[4][4] = cell{'q', 7};  // changed behind the model's back: no damage
    EXPECT_EQ(frame_of(shown, con.model, {80, 25}), "");
    con.model.damaged_rows = 1u << 4;
    EXPECT_EQ(frame_of(shown, con.model, {80, 25}), "\x1b[5;5Hq\x1b[H");
}

}  // namespace
}  // namespace talvor
