// put_text against a plain painter that applies the rules one byte at a time: equal
// screens, windows, cursors and damaged rows after every write, over seeded random
// windows, cursors and texts (printable runs, "\r", "\n", runs that reach the right
// column, long texts that wrap and scroll, the same text again where it stands). A row
// is damaged only where a cell of it changed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/console.h"

namespace talvor {
namespace {

void plain_store(screen_model& m, int x, int y, cell c) {
    if (m.cells[y - 1][x - 1] == c) return;
    m.cells[y - 1][x - 1] = c;
    m.damaged_rows |= 1u << (y - 1);
}

// The rules, byte by byte.
void plain_put_text(screen_model& m, std::string_view bytes) {
    if (bytes.empty()) return;
    const text_window w = m.window;
    if (m.cursor_x < w.left || m.cursor_x > w.right || m.cursor_y < w.top || m.cursor_y > w.bottom) {
        m.cursor_x = w.left;
        m.cursor_y = w.top;
    }
    for (unsigned char c : bytes) {
        if (c == '\r') {
            m.cursor_x = w.left;
        } else if (c == '\n') {
            ++m.cursor_y;
        } else {
            plain_store(m, m.cursor_x, m.cursor_y, cell{c, m.attr});
            ++m.cursor_x;
        }
        if (m.cursor_x > w.right) {
            m.cursor_x = w.left;
            ++m.cursor_y;
        }
        if (m.cursor_y > w.bottom) {
            for (int y = w.top; y < w.bottom; ++y)
                for (int x = w.left; x <= w.right; ++x) plain_store(m, x, y, m.cells[y][x - 1]);
            for (int x = w.left; x <= w.right; ++x) plain_store(m, x, w.bottom, cell{' ', m.attr});
            m.cursor_y = w.bottom;
        }
    }
}

bool same_model(const screen_model& a, const screen_model& b) {
    for (int y = 0; y < screen_rows; ++y)
        for (int x = 0; x < screen_columns; ++x)
            if (!(a.cells[y][x] == b.cells[y][x])) return false;
    return a.window == b.window && a.cursor_x == b.cursor_x && a.cursor_y == b.cursor_y && a.attr == b.attr &&
           a.damaged_rows == b.damaged_rows;
}

std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out.append("\\r");
        else if (c == '\n')
            out.append("\\n");
        else
            out.push_back(c);
    }
    return out;
}

TEST(PutText, EqualsThePlainPainterOverRandomWrites) {
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        console con;
        screen_model plain;
        std::string text;
        int text_x = 1, text_y = 1;  // where the last text began
        for (int step = 0; step < 40; ++step) {
            if (pick(3) == 0) con.model.damaged_rows = plain.damaged_rows = 0;  // a frame took the damage
            if (pick(4) == 0) {  // a new window: often one row, as the painters use them
                const int left = 1 + pick(screen_columns), top = 1 + pick(screen_rows);
                const int right = left + pick(screen_columns - left + 1);
                const int bottom = pick(2) ? top : top + pick(screen_rows - top + 1);
                window(con, left, top, right, bottom);
                plain.window = text_window{left, top, right, bottom};
                plain.cursor_x = left;
                plain.cursor_y = top;
            }
            if (pick(8) == 0) {
                const auto attr = static_cast<std::uint8_t>(pick(256));
                textattr(con, attr);
                plain.attr = attr;
            }
            if (pick(10) == 0) {  // a cursor left anywhere, even outside the window
                con.model.cursor_x = plain.cursor_x = 1 + pick(screen_columns);
                con.model.cursor_y = plain.cursor_y = 1 + pick(screen_rows);
            }
            if (pick(4) == 0) {  // the last text again where it began: mostly over itself
                con.model.cursor_x = plain.cursor_x = text_x;
                con.model.cursor_y = plain.cursor_y = text_y;
            } else {
                text.clear();
            }
            text_x = plain.cursor_x;
            text_y = plain.cursor_y;
            const int length = text.empty() ? (pick(5) == 0 ? pick(200) : pick(14)) : 0;
            for (int i = 0; i < length; ++i) {
                const int kind = pick(20);
                text += kind == 0 ? '\r' : kind == 1 ? '\n' : static_cast<char>(pick(2) ? '0' + pick(10) : pick(256));
            }
            put_text(con, text);
            plain_put_text(plain, text);
            ASSERT_TRUE(same_model(con.model, plain))
                << "round " << round << " step " << step << " window " << plain.window.left << ","
                << plain.window.top << "," << plain.window.right << "," << plain.window.bottom << " text \""
                << printable(text) << "\"";
        }
    }
}

}  // namespace
}  // namespace talvor
