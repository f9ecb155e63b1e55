/*
 * Turns the difference between the model and what the terminal is believed to show into escape
 * sequences and glyphs. build_frame walks the damaged rows left to right; for a changed cell it
 * gets the cursor there by rewrite_gap or else append_move, and append_cell then writes it. The
 * last two also record their effect in the shared shown_screen, so the next cost is reckoned from
 * where the terminal will then stand. The bytes therefore have to reach the terminal complete and
 * in order, or forget_shown must come before the next frame.
 */
#include "console/frame.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "console/sgr.h"

namespace talvor {

namespace {

void append_number(std::string& out, int value) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Right for 0 to 999 only; the costs below rely on it matching what append_number writes.
int digit_count(int value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// "\x1b[<n><final>", the count left out when it is 1.
void append_relative(std::string& out, int count, char final) {
    out += "\x1b[";
    if (count != 1) append_number(out, count);
    out += final;
}
// Must equal the bytes append_relative writes: a count of 1 costs 3, a count of 12 costs 3 + 2 =
// 5.
int relative_cost(int count) { return 3 + (count != 1 ? digit_count(count) : 0); }

void append_position(std::string& out, int x, int y) {
    out += "\x1b[";
    if (y != 1 || x != 1) append_number(out, y);
    if (x != 1) {
        out += ';';
        append_number(out, x);
    }
    out += 'H';
}
// Must equal the bytes append_position writes: column 10 of row 5 takes 3 + 1 + 1 + 2 = 7.
int position_cost(int x, int y) {
    if (x == 1 && y == 1) return 3;
    return 3 + digit_count(y) + (x != 1 ? 1 + digit_count(x) : 0);
}

// The ways from the terminal's cursor to (x, y), of which the cheapest is taken.
enum class move_kind { none, position, right, left, home_right, next_line, up, down };

struct move_plan {
    move_kind kind;
    int cost;
};

// Only a strictly lower cost replaces the best so far, so on a tie the way considered first wins.
// From column 40 to column 2 of row 12, the position costs 7 bytes, left by 38 costs 5, and a
// carriage return plus right by 1 costs 4, which is taken.
move_plan cheapest_move(const shown_screen& shown, int x, int y, terminal_size size) {
    const int cx = shown.cursor_x;
    const int cy = shown.cursor_y;
    if (cx == x && cy == y) return {move_kind::none, 0};
    move_plan best{move_kind::position, position_cost(x, y)};
    auto consider = [&](move_kind kind, int cost) {
        if (cost < best.cost) best = {kind, cost};
    };
    // With the cursor unknown only the absolute position will do: every other way starts from
    // where it stands.
    if (cx == 0) return best;
    if (cy == y) {
        if (x > cx) consider(move_kind::right, relative_cost(x - cx));
        if (x < cx) consider(move_kind::left, relative_cost(cx - x));
        consider(move_kind::home_right, 1 + (x > 1 ? relative_cost(x - 1) : 0));
    } else if (cx == x) {
        if (y < cy) consider(move_kind::up, relative_cost(cy - y));
        if (y > cy) consider(move_kind::down, relative_cost(y - cy));
    }
    // A line feed on a row above the terminal's last one never scrolls.
    if (x == 1 && y == cy + 1 && cy < size.rows) consider(move_kind::next_line, 2);
    return best;
}

void append_move(std::string& out, shown_screen& shown, int x, int y, terminal_size size) {
    const move_plan plan = cheapest_move(shown, x, y, size);
    switch (plan.kind) {
        case move_kind::none: break;
        case move_kind::position: append_position(out, x, y); break;
        case move_kind::right: append_relative(out, x - shown.cursor_x, 'C'); break;
        case move_kind::left: append_relative(out, shown.cursor_x - x, 'D'); break;
        case move_kind::home_right:
            out += '\r';
            if (x > 1) append_relative(out, x - 1, 'C');
            break;
        case move_kind::up: append_relative(out, shown.cursor_y - y, 'A'); break;
        case move_kind::down: append_relative(out, y - shown.cursor_y, 'B'); break;
        case move_kind::next_line: out += "\r\n"; break;
    }
    shown.cursor_x = x;
    shown.cursor_y = y;
}

// Writes one cell at the terminal's cursor, which then stands one column further on,
// or is unknown after the terminal's last column (where terminals differ).
void append_cell(std::string& out, shown_screen& shown, cell c, int x, int y, terminal_size size) {
    append_sgr(out, shown.attr, c.attr);
    shown.attr = c.attr;
    out += glyph_in(shown.glyphs, c.ch);
    shown.cells[y - 1][x - 1] = c;
    if (x >= size.columns) {
        shown.cursor_x = 0;
        shown.cursor_y = 0;
    } else {
        shown.cursor_x = x + 1;
    }
}

// Rewriting the unchanged cells between the cursor and column x of the same row is
// cheaper than a cursor move when they are few and need no colour change.
bool rewrite_gap(std::string& out, shown_screen& shown, const screen_model& model, int x, int y,
                 terminal_size size) {
    const int cx = shown.cursor_x;
    if (shown.cursor_y != y || cx == 0 || cx >= x) return false;
    const int move_cost = cheapest_move(shown, x, y, size).cost;
    int bytes = 0;
    for (int gx = cx; gx < x; ++gx) {
        const cell c = model.at(gx, y);
        // A colour change would add bytes that this sum leaves out.
        if (c.attr != shown.attr) return false;
        bytes += static_cast<int>(glyph_in(shown.glyphs, c.ch).size());
        // A tie goes to the move: three one-byte glyphs beat a right move by 3, which takes 4
        // bytes, but four do not beat a move by 4.
        if (bytes >= move_cost) return false;
    }
    for (int gx = cx; gx < x; ++gx) append_cell(out, shown, model.at(gx, y), gx, y, size);
    return true;
}

}  // namespace

// The cells keep their old values; while known is false, build_frame does not compare against
// them.
void forget_shown(shown_screen& shown) {
    shown.known = false;
    shown.cursor_x = 0;
    shown.cursor_y = 0;
    shown.attr = -1;
    shown.cursor_visible = -1;
}

void build_frame(std::string& out, shown_screen& shown, const screen_model& model,
                 std::uint32_t damaged_rows, terminal_size size) {
    const int columns = std::min(size.columns, screen_columns);
    const int rows = std::min(size.rows, screen_rows);
    const bool last_cell_inside = size.columns <= screen_columns && size.rows <= screen_rows;
    const bool repaint = !shown.known;
    if (repaint) {
        out += "\x1b[0m\x1b[H\x1b[2J";
        // The reset leaves the terminal's default colours, which stand for no attribute here, so
        // the attribute counts as unknown.
        shown.attr = -1;
        shown.cursor_x = 1;
        shown.cursor_y = 1;
        shown.known = true;
        damaged_rows = ~0u;
    }
    const bool hide = !model.cursor_visible;
    if (hide && shown.cursor_visible != 0) {
        out += "\x1b[?25l";
        shown.cursor_visible = 0;
    }
    for (int y = 1; y <= rows; ++y) {
        if (!(damaged_rows & (1u << (y - 1)))) continue;
        const int last = (last_cell_inside && y == size.rows) ? columns - 1 : columns;
        for (int x = 1; x <= last; ++x) {
            const cell c = model.at(x, y);
            if (!repaint && shown.cells[y - 1][x - 1] == c) continue;
            if (!rewrite_gap(out, shown, model, x, y, size)) append_move(out, shown, x, y, size);
            append_cell(out, shown, c, x, y, size);
        }
    }
    // Sends nothing when the cursor already stands there, and a full position when a write in the
    // terminal's last column left it unknown.
    append_move(out, shown, std::min(model.cursor_x, columns), std::min(model.cursor_y, rows), size);
    // Comes after the final move, so a hidden cursor reappears at its proper place and not among
    // the cells being painted.
    if (!hide && shown.cursor_visible != 1) {
        out += "\x1b[?25h";
        shown.cursor_visible = 1;
    }
}

}  // namespace talvor
