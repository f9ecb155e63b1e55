// A small terminal for the frame tests: it plays the bytes a frame is made of (cursor
// positioning and moves, CR, LF, colour selection, erase display, cursor visibility,
// UTF-8 glyphs) onto a grid and reports anything else, and anything that a real
// terminal would wrap or scroll, as a fault.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/sgr.h"
#include "console/screen_model.h"
#include "console/cp437_code_points.h"

namespace talvor::testing {

// An erased or untouched cell keeps byte -1, so it never compares equal to a written space, which
// is byte 32.
struct vt_cell {
    int byte = -1;  // code page 437 byte, -1 for the terminal's own blank
    int attr = -1;  // -1: the terminal's default colours
    bool operator==(const vt_cell&) const = default;
};

// The position is one-based and, with the colours, carries over from one play call to the next. A
// fault is recorded without throwing, so a test has to look at faults afterwards.
struct vt_screen {
    int columns, rows;
    std::vector<vt_cell> grid;
    int x = 1, y = 1;
    // x stays at columns while this is set; CR, LF or an absolute position clears it.
    bool pending_wrap = false;  // a glyph was written into the last column
    int fg = -1, bg = -1;        // PC colours, -1 default
    bool blink = false;
    bool cursor_visible = true;
    std::vector<std::string> faults;

    vt_screen(int columns, int rows)
        : columns(columns), rows(rows), grid(static_cast<std::size_t>(columns * rows)) {}

    // Rows are stored one after another: with 80 columns, column 1 of row 2 is index 80.
    vt_cell& at(int cx, int cy) { return grid[static_cast<std::size_t>((cy - 1) * columns + cx - 1)]; }

    void fault(const std::string& what) {
        faults.push_back(what + " at " + std::to_string(x) + "," + std::to_string(y));
    }

    // Gives -1 until both colours have been set. Foreground 7 on background 1 gives 0x17, or 0x97
    // with blink.
    int attribute() const {
        if (fg < 0 || bg < 0) return -1;
        return fg | (bg << 4) | (blink ? 0x80 : 0);
    }

    static int pc_colour(int ansi) { return ansi_colour(ansi); }  // the swap is its own inverse

    // Parameters apply in order, so a 0 first clears what earlier sequences left. An unknown one
    // is a fault, but those after it still apply.
    void sgr(const std::vector<int>& ps) {
        for (int p : ps) {
            if (p == 0) { fg = bg = -1; blink = false; }
            else if (p >= 30 && p <= 37) fg = pc_colour(p - 30);
            else if (p >= 90 && p <= 97) fg = pc_colour(p - 90) | 8;
            else if (p >= 40 && p <= 47) bg = pc_colour(p - 40);
            else if (p == 5) blink = true;
            else if (p == 25) blink = false;
            else fault("SGR " + std::to_string(p));
        }
    }

    // The fault is recorded before the clamp, so its text shows the position that was off the
    // terminal. The clamp then keeps later glyphs inside the grid.
    void relative(int& coordinate, int delta, int limit) {
        if (pending_wrap) fault("relative move after the last column");
        coordinate += delta;
        if (coordinate < 1 || coordinate > limit) fault("move off the terminal");
        coordinate = coordinate < 1 ? 1 : coordinate > limit ? limit : coordinate;
    }

    void csi(std::string_view params, char final) {
        bool priv = !params.empty() && params[0] == '?';
        if (priv) params.remove_prefix(1);
        std::vector<int> ps;
        int n = 0;
        bool any = false;
        for (char c : params) {
            // An omitted number is kept as -1, apart from an explicit 0, so that each final byte
            // can choose its own default: ";5" becomes -1 and 5, which H reads as row 1, column 5.
            if (c == ';') { ps.push_back(any ? n : -1); n = 0; any = false; }
            else { n = n * 10 + (c - '0'); any = true; }
        }
        ps.push_back(any ? n : -1);
        auto p = [&](std::size_t i, int def) { return i < ps.size() && ps[i] >= 0 ? ps[i] : def; };
        if (priv) {
            if (p(0, 0) == 25 && (final == 'h' || final == 'l')) cursor_visible = final == 'h';
            else fault("private mode");
            return;
        }
        switch (final) {
            case 'H': {
                // The row comes before the column.
                const int ny = p(0, 1), nx = p(1, 1);
                if (nx > columns || ny > rows) fault("position off the terminal");
                x = nx; y = ny; pending_wrap = false;
                return;
            }
            case 'C': relative(x, p(0, 1), columns); return;
            case 'D': relative(x, -p(0, 1), columns); return;
            case 'A': relative(y, -p(0, 1), rows); return;
            case 'B': relative(y, p(0, 1), rows); return;
            case 'm': {
                std::vector<int> values;
                // An omitted colour parameter counts as 0, so a bare CSI m resets the colours.
                for (std::size_t i = 0; i < ps.size(); ++i) values.push_back(p(i, 0));
                sgr(values);
                return;
            }
            case 'J':
                if (p(0, 0) != 2) fault("erase other than the whole display");
                // Erased cells take the current colours, and the position does not move.
                for (vt_cell& c : grid) c = vt_cell{-1, attribute()};
                return;
            default: fault(std::string("CSI final ") + final);
        }
    }

    void glyph(char32_t cp) {
        static const std::map<char32_t, int> bytes = [] {
            std::map<char32_t, int> m;
            // Counting down lets the lowest byte win where several share a code point.
            for (int b = 255; b >= 0; --b) m[cp437_code_points[b]] = b;  // space is 32, not 0
            m[U' '] = 32;
            return m;
        }();
        auto found = bytes.find(cp);
        if (found == bytes.end()) { fault("not a code page 437 glyph"); return; }
        // The glyph is dropped and the flag stays set, so each further glyph is a fault too until
        // the position is reset.
        if (pending_wrap) {
            fault("glyph past the last column (the terminal wraps)");
            return;
        }
        // This fault and the next do not stop the glyph from being drawn.
        if (x == columns && y == rows) fault("glyph in the terminal's last cell");
        if (attribute() < 0) fault("glyph in default colours");
        at(x, y) = vt_cell{found->second, attribute()};
        if (x == columns) pending_wrap = true;
        else ++x;
    }

    // No partial sequence is kept between calls: an escape or glyph cut off at the end of bytes is
    // a fault, and playing stops there.
    void play(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == 0x1b) {
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') { fault("ESC not CSI"); return; }
                std::size_t j = i + 2;
                while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) ||
                                            bytes[j] == ';' || bytes[j] == '?'))
                    ++j;
                if (j >= bytes.size()) { fault("unfinished CSI"); return; }
                csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
                i = j + 1;
            } else if (c == '\r') {
                x = 1; pending_wrap = false; ++i;
            } else if (c == '\n') {
                // Only the row changes; returning to column 1 takes a CR.
                if (y == rows) fault("line feed on the last row (the terminal scrolls)");
                else ++y;
                pending_wrap = false;
                ++i;
            } else if (c < 0x20 || c == 0x7f) {
                fault("control byte " + std::to_string(c));
                ++i;
            } else {
                // A continuation byte, 0x80 to 0xbf, cannot start a glyph and gets length 0.
                int length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
                if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size()) {
                    fault("bad UTF-8");
                    return;
                }
                // The mask keeps the lead byte's payload: for E2 96 88 it is 0x0f, leaving 2, and
                // the two following bytes add six bits each to make 0x2588.
                char32_t cp = length == 1 ? c : (c & (0x7f >> length));
                for (int k = 1; k < length; ++k)
                    cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3f);
                glyph(cp);
                i += static_cast<std::size_t>(length);
            }
        }
    }
};

}  // namespace talvor::testing
