// Reading screen rows as text for the screen tests: the code page 437 glyphs of the status
// screen in UTF-8, and the attributes as one letter per cell.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace talvor::testing {

struct glyph_name {
    std::uint8_t byte;
    std::string_view utf8;
};

inline constexpr glyph_name screen_glyphs[] = {
    {196, "─"}, {179, "│"}, {194, "┬"}, {217, "┘"}, {180, "┤"},
    {195, "├"}, {254, "■"}, {178, "▓"}, {219, "█"},
};

inline constexpr struct {
    std::uint8_t attr;
    char code;
} attribute_codes[] = {
    {7, '.'}, {9, 'b'}, {10, 'g'}, {11, 'c'}, {12, 'r'}, {13, 'm'}, {14, 'y'}, {15, 'w'}, {135, 'B'},
};

// Columns `first` to `last` of a row, as UTF-8; a byte without a name shows as "<NNN>".
inline std::string screen_text(const screen_model& m, int row, int first = 1, int last = screen_columns) {
    std::string text;
    for (int x = first; x <= last; ++x) {
        std::uint8_t b = m.at(x, row).ch;
        if (b >= 32 && b < 127) {
            text += static_cast<char>(b);
            continue;
        }
        std::string name = "<" + std::to_string(b) + ">";
        for (const glyph_name& g : screen_glyphs)
            if (g.byte == b) name = g.utf8;
        text += name;
    }
    return text;
}

// One letter per cell of the row; an attribute without a letter shows as "?".
inline std::string screen_attrs(const screen_model& m, int row, int first = 1, int last = screen_columns) {
    std::string codes;
    for (int x = first; x <= last; ++x) {
        char code = '?';
        for (const auto& a : attribute_codes)
            if (a.attr == m.at(x, row).attr) code = a.code;
        codes += code;
    }
    return codes;
}

// Everything of a model that shows, as text: per row its bytes and, after " |", its
// attribute letters (an attribute without a letter as "<NNN>"), then the window, the
// cursor and whether it shows, and the current attribute. Two models show the same
// exactly when their dumps are equal.
inline std::string screen_dump(const screen_model& m) {
    std::string text;
    for (int row = 1; row <= screen_rows; ++row) {
        text += row_text(m, row) + " |";
        for (int x = 1; x <= screen_columns; ++x) {
            const std::uint8_t attr = m.at(x, row).attr;
            char code = 0;
            for (const auto& a : attribute_codes)
                if (a.attr == attr) code = a.code;
            if (code != 0)
                text += code;
            else
                text += "<" + std::to_string(attr) + ">";
        }
        text += "\n";
    }
    return text + "window " + std::to_string(m.window.left) + "," + std::to_string(m.window.top) + "," +
           std::to_string(m.window.right) + "," + std::to_string(m.window.bottom) + " cursor " +
           std::to_string(m.cursor_x) + "," + std::to_string(m.cursor_y) + (m.cursor_visible ? " shown" : " hidden") +
           " attr " + std::to_string(m.attr);
}

// Whether two models show the same: what screen_dump shows, compared without writing it.
inline bool same_screen(const screen_model& a, const screen_model& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.window == b.window && a.cursor_x == b.cursor_x &&
           a.cursor_y == b.cursor_y && a.cursor_visible == b.cursor_visible && a.attr == b.attr;
}

// A whole screen as the fixture files hold it: per row its text and its attribute letters.
struct screen_fixture {
    std::vector<std::string> text;   // 25 rows, UTF-8
    std::vector<std::string> attrs;  // 25 rows, one letter per cell
};

// Lines "NN |<cells>|" then "   |<attribute letters>|", one pair per row; "#" starts a comment.
inline screen_fixture read_screen_fixture(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    screen_fixture f;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto open = line.find('|');
        auto close = line.rfind('|');
        if (open == std::string::npos || close <= open) throw std::runtime_error("bad line: " + line);
        std::string cells = line.substr(open + 1, close - open - 1);
        (f.text.size() == f.attrs.size() ? f.text : f.attrs).push_back(cells);
    }
    if (f.text.size() != screen_rows || f.attrs.size() != screen_rows)
        throw std::runtime_error(path + ": not 25 rows of text and attributes");
    return f;
}

}  // namespace talvor::testing
