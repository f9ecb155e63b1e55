/*
 * Paints the fixed parts of the status screen: the banner, then the rules, labels, empty bar and
 * key help between which the live values go. In the frame each piece sets its own window and
 * writes from that window's start, while a colour carries over until the next textattr. The banner
 * works in whatever window is current and clears it, so it comes before the frame, whose last
 * window is row 24 alone.
 */
#include "screen/status_screen.h"

#include <string>
#include <string_view>

#include "record/credits.h"
#include "record/glyphs.h"
#include "screen/cell_map.h"

namespace talvor {

namespace {

constexpr std::uint8_t light_grey = 7;
constexpr std::uint8_t light_blue = 9;
constexpr std::uint8_t light_green = 10;
constexpr std::uint8_t light_cyan = 11;
constexpr std::uint8_t light_red = 12;
constexpr std::uint8_t light_magenta = 13;
constexpr std::uint8_t yellow = 14;
constexpr std::uint8_t white = 15;
// The light grey 7 plus 128, the blink bit of a text attribute.
constexpr std::uint8_t blinking_grey = 135;

// The column where every section title ends; the rule's run of lines fills up to it.
constexpr int title_end_column = 72;
// The door rule joins the box of the door-line area here.
constexpr int door_box_column = 40;

// Selecting a window also puts the cursor at its first column, so text written next starts at
// column 1 of `row`.
void row_window(console& con, int row) { window(con, 1, row, screen_columns, row); }

// `count` must not be negative: the cast would turn it into a huge size.
std::string repeated(char glyph, int count) { return std::string(static_cast<std::size_t>(count), glyph); }

// A section rule of 79 columns: lines, "[ ", the title in yellow, " ]" and five more lines.
// `tee_column`, when set, puts the joint of a box below the rule into that column.
void section_rule(console& con, int row, std::string_view title, int tee_column = 0) {
    row_window(con, row);
    // For `General Statistics`, 18 characters, this gives 52 lines; `[ ` takes columns 53 and 54,
    // the title ends at 72, and ` ]` with five lines reaches 79. A title may have at most 70
    // characters.
    std::string lead = repeated(glyph::line, title_end_column - 2 - static_cast<int>(title.size()));
    // Columns count from 1 and the string from 0. The joint must fall inside the lead: `Door
    // Usage` leaves 60 lines, so column 40 fits.
    if (tee_column > 0) lead[static_cast<std::size_t>(tee_column - 1)] = glyph::tee_down;
    textattr(con, light_blue);
    put_text(con, lead + "[ ");
    textattr(con, yellow);
    put_text(con, title);
    textattr(con, light_blue);
    put_text(con, " ]" + repeated(glyph::line, 5));
}

}  // namespace

void draw_banner(console& con) {
    const std::string separator = std::string(1, glyph::square) + " ";
    clrscr(con);
    textattr(con, light_cyan);
    put_text(con, program_title);
    textattr(con, white);
    put_text(con, separator);
    textattr(con, light_cyan);
    put_text(con, std::string(credit_first) + " ");
    textattr(con, white);
    put_text(con, separator);
    textattr(con, light_cyan);
    put_text(con, std::string(credit_second) + " ");
    textattr(con, white);
    put_text(con, separator);
    textattr(con, blinking_grey);
    // The carriage return gives column 1; the two line feeds only move down, from row 1 to row 3.
    put_text(con, "FREEWARE!\r\n\n");
}

void draw_status_screen(console& con) {
    section_rule(con, 3, "Calls by Node and Speed");
    section_rule(con, 8, "General Statistics");
    section_rule(con, 14, "Zmodem and Puma CPS rates");
    section_rule(con, 16, "Door Usage", door_box_column);
    // Two columns wide for one glyph: filling the last column of a one-row window would wrap the
    // cursor and scroll the bar away.
    window(con, door_box_column, 17, door_box_column + 1, 17);
    put_text(con, std::string(1, glyph::bar));
    row_window(con, 18);
    // 39 lines put the corner in column 40, right below the bar and the joint of row 16.
    put_text(con, repeated(glyph::line, door_box_column - 1) + glyph::corner_up_left);
    row_window(con, 22);
    put_text(con, repeated(glyph::line, screen_columns - 1));

    row_window(con, 2);
    textattr(con, yellow);
    put_text(con, "Log Line#: ");
    window(con, 28, 2, 50, 2);
    put_text(con, "Caller#:");
    window(con, 51, 2, 56, 2);
    put_text(con, "Date:");
    window(con, 66, 2, 71, 2);
    put_text(con, "Time:");

    row_window(con, 4);
    textattr(con, white);
    put_text(con, "Callers:         Node1:         Node2:         Node3:         Node4:   ");
    row_window(con, 5);
    textattr(con, light_green);
    put_text(con, "  Local:");
    // The cursor stays behind `Local:`, so the white node labels go on from column 9.
    textattr(con, white);
    put_text(con, "         Node5:         Node6:         Node7:         Node8:   ");
    textattr(con, light_green);
    row_window(con, 6);
    put_text(con, "    300:          1200:          2400:          4800:          9600:   ");
    row_window(con, 7);
    put_text(con, "  12000:         14400:         16800:         19200:         38400:   ");

    row_window(con, 9);
    textattr(con, light_red);
    put_text(con, "     Uploads:      Messages left:       Bulltns Read:         Invalid PW:     ");
    row_window(con, 10);
    put_text(con, "   Downloads:       Deleted msgs:          Used ANSI:         Changed PW:     ");
    row_window(con, 11);
    put_text(con, "   Ext Xfers:           Comments:         Node chats:       Chngd phone#:     ");
    row_window(con, 13);
    put_text(con, "   Avg calls per day:       Avg D/Ls per day:       Avg doors per day:        ");
    row_window(con, 12);
    put_text(con, " New callers:        Sysop paged:         Error Corr:      Sleep Timeout:     ");

    textattr(con, light_magenta);
    // This window and the next start right of column 40, so the blanks in their texts cannot wipe
    // the box's bar and corner.
    window(con, 43, 17, screen_columns, 17);
    put_text(con, "Doors run:         Bad return:      ");
    textattr(con, light_cyan);
    window(con, 41, 18, screen_columns, 18);
    put_text(con, " LAKOTA:      SFMl:       JetMl:    ");
    textattr(con, light_magenta);
    row_window(con, 19);
    put_text(con, "A:        D:        H:        K:        N:        R:        U:        X:      ");
    row_window(con, 20);
    put_text(con, "B:        E:        I:        L:        O:        S:        V:        Y:      ");
    row_window(con, 21);
    put_text(con, "C:        F:        J:        M:        P:        T:        W:        Z:      ");

    row_window(con, 23);
    textattr(con, light_grey);
    const std::string empty_bar = repeated(glyph::square, cells::progress_cells);
    // The parentheses are needed: a literal plus a single char would be pointer arithmetic, not
    // joined text.
    put_text(con, "    " + (glyph::right_joint + empty_bar) + glyph::left_joint + "        Complete");
    row_window(con, 24);
    textattr(con, yellow);
    put_text(con, "Press any key to stop, <P> to pause...                 Available Memory: ");
    // Every live value of the scan is painted in light grey.
    textattr(con, light_grey);
}

}  // namespace talvor
