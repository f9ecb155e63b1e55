// <base>.BBS: the 22 lines of the bulletin in code page 437 text.
#include "display/display_files.h"
#include "display/display_text.h"
#include "display/writing_progress.h"
#include "screen/credits.h"
#include "screen/progress.h"

namespace talvor {

namespace {

// Lines 19 to 21: the 24 doors in eight columns of three, top to bottom.
void door_row(output_file& f, const call_stats& s, int row) {
    file_write(f, " ");
    for (int column = 0; column < 8; ++column) {
        // k runs down a column before it moves to the next: row 1 in column 2 gives 3 * 2 + 1 = 7,
        // so the eighth letter stands in the middle of the third column. The row must be 0 to 2 to
        // stay within the 24 letters.
        const int k = 3 * column + row;
        file_printf(f, "%c: %-4d", door_letters[k], s.counts[door_counter(k)]);
        // The gap stands between columns only, and the last column ends the line: 1 + 8 * 7 + 7 *
        // 3 = 78 characters while the counts have at most four digits.
        file_write(f, column < 7 ? "   " : "\n");
    }
}

}  // namespace

// Writes the bulletin from top to bottom into f while con shows the progress: the caption and the
// cleared blocks come first, then one paint_line_block after each finished line, 22 in all, and
// the free memory last. A line added or taken out needs its paint_line_block call to go with it.
void write_plain_display(console& con, call_stats& s, output_file& f) {
    show_writing_caption(con);
    clear_writing_blocks(con);

    // 1: the banner.
    file_write(f, program_title);
    // \xFE is the small square of code page 437. The space after it also ends the hex escape,
    // which would otherwise take in a following character that is a hex digit.
    file_write(f, "\xFE ");
    file_write(f, credit_first);
    file_write(f, " \xFE ");
    file_write(f, credit_second);
    file_write(f, "\n");
    paint_line_block(con);

    // 2: the period covered.
    file_printf(f, "Based on CALLERS.LOG data from %s at %s to %s at %s\n", s.first_date.c_str(),
                s.first_time.c_str(), s.last_date.c_str(), s.last_time.c_str());
    paint_line_block(con);

    // 3 to 7: calls by node and speed.
    file_rule(f, 47);
    // The heading's 27 characters and the rules of 47 and 5 make 79 columns, as wide as the
    // closing rule. The other headings keep the same sum, so a changed heading text needs a
    // changed rule before it.
    file_write(f, "[ Calls by Node and Speed ]");
    file_rule(f, 5);
    file_write(f, "\n");
    paint_line_block(con);

    // Each %-4d fills the count to four places, which keeps the colons of these four lines in
    // columns 9, 24, 39, 54 and 69. It does not cut: a count of 10000 takes five places and moves
    // the rest of its line one column to the right.
    file_printf(f, " Callers: %-4d    ", s.counts[counter::callers]);
    // node_counter counts from 0, so Node1 is index 0 and Node8 is index 7.
    file_printf(f, "Node1: %-4d    ", s.counts[node_counter(0)]);
    file_printf(f, "Node2: %-4d    ", s.counts[node_counter(1)]);
    file_printf(f, "Node3: %-4d    ", s.counts[node_counter(2)]);
    file_printf(f, "Node4: %-4d\n", s.counts[node_counter(3)]);
    paint_line_block(con);

    file_printf(f, "   Local: %-4d    ", s.counts[counter::local_logons]);
    file_printf(f, "Node5: %-4d    ", s.counts[node_counter(4)]);
    file_printf(f, "Node6: %-4d    ", s.counts[node_counter(5)]);
    file_printf(f, "Node7: %-4d    ", s.counts[node_counter(6)]);
    file_printf(f, "Node8: %-4d\n", s.counts[node_counter(7)]);
    paint_line_block(con);

    // The gaps here are five spaces, one more than in the line of 12000, because the labels 1200
    // to 9600 are one character shorter than 14400 to 38400.
    file_printf(f, "     300: %-4d     ", s.counts[speed_counter(0)]);
    file_printf(f, "1200: %-4d     ", s.counts[speed_counter(1)]);
    file_printf(f, "2400: %-4d     ", s.counts[speed_counter(2)]);
    file_printf(f, "4800: %-4d     ", s.counts[speed_counter(3)]);
    file_printf(f, "9600: %-4d\n", s.counts[speed_counter(4)]);
    paint_line_block(con);

    file_printf(f, "   12000: %-4d    ", s.counts[speed_counter(5)]);
    file_printf(f, "14400: %-4d    ", s.counts[speed_counter(6)]);
    file_printf(f, "16800: %-4d    ", s.counts[speed_counter(7)]);
    file_printf(f, "19200: %-4d    ", s.counts[speed_counter(8)]);
    file_printf(f, "38400: %-4d\n", s.counts[speed_counter(9)]);
    paint_line_block(con);

    // 8 to 13: general statistics.
    file_rule(f, 52);
    file_write(f, "[ General Statistics ]");
    file_rule(f, 5);
    file_write(f, "\n");
    paint_line_block(con);

    // The gaps in these four lines differ because the labels do: they bring the colons to columns
    // 13, 33, 53 and 73. "Messages left" starts in column 20 and "Comments" in column 25, and both
    // have their colon in column 33.
    file_printf(f, "     Uploads: %-4d ", s.counts[counter::uploads]);
    file_printf(f, "Messages left: %-4d  ", s.counts[counter::messages_left]);
    file_printf(f, "Bulltns Read: %-4d    ", s.counts[counter::bulletins_read]);
    file_printf(f, "Invalid PW: %-4d\n", s.counts[counter::invalid_pw]);
    paint_line_block(con);

    file_printf(f, "   Downloads: %-4d  ", s.counts[counter::downloads]);
    file_printf(f, "Deleted msgs: %-4d     ", s.counts[counter::deleted_msgs]);
    file_printf(f, "Used ANSI: %-4d    ", s.counts[counter::used_ansi]);
    file_printf(f, "Changed PW: %-4d\n", s.counts[counter::changed_pw]);
    paint_line_block(con);

    file_printf(f, "   Ext Xfers: %-4d      ", s.counts[counter::ext_xfers]);
    file_printf(f, "Comments: %-4d    ", s.counts[counter::comments]);
    file_printf(f, "Node chats: %-4d  ", s.counts[counter::node_chats]);
    file_printf(f, "Chngd phone#: %-4d\n", s.counts[counter::phone_changes]);
    paint_line_block(con);

    file_printf(f, " New callers: %-4d   ", s.counts[counter::new_callers]);
    file_printf(f, "Sysop paged: %-4d    ", s.counts[counter::sysop_pages]);
    file_printf(f, "Error Corr: %-4d ", s.counts[counter::error_corr]);
    file_printf(f, "Sleep Timeout: %-4d\n", s.counts[counter::sleep_timeouts]);
    paint_line_block(con);

    file_printf(f, "   Avg calls per day: %-4d  ", per_day(s.counts[counter::callers], s.day_span));
    file_printf(f, "Avg D/Ls per day: %-4d  ", per_day(s.counts[counter::downloads], s.day_span));
    file_printf(f, "Avg doors per day: %-4d\n", per_day(s.counts[counter::doors_run], s.day_span));
    paint_line_block(con);

    // 14 and 15: transfer rates, average then largest, per speed class.
    file_rule(f, 45);
    file_write(f, "[ Zmodem and Puma CPS rates ]");
    file_rule(f, 5);
    file_write(f, "\n");
    paint_line_block(con);

    file_write(f, " BPS:avg/max \xFE 1200:");
    file_rates(f, s.rate_1200);
    file_write(f, " \xFE 2400:");
    file_rates(f, s.rate_2400);
    file_write(f, " \xFE 9600:");
    file_rates(f, s.rate_9600);
    file_write(f, " \xFE 14400:");
    file_rates(f, s.rate_14400);
    file_write(f, "\n");
    paint_line_block(con);

    // 16 to 21: door usage, the top-door sentence boxed in at column 40.
    file_rule(f, 39);
    // \xC2 is a horizontal line with a stem downwards, in column 40 after the rule of 39. With the
    // bar in the next line and the corner \xD9 in the one after, it draws the right edge of the
    // box.
    file_write(f, "\xC2");
    file_rule(f, 20);
    file_write(f, "[ Door Usage ]");
    file_rule(f, 5);
    file_write(f, "\n");
    paint_line_block(con);

    // One space and 38 places put the bar \xB3 in column 40, under the stem. A shorter sentence is
    // filled up with spaces; a longer one is not cut and moves the bar to the right.
    file_printf(f, " %-38s\xB3   ", s.top_door_sentence.c_str());
    file_printf(f, "Doors run: %-4d    ", s.counts[counter::doors_run]);
    file_printf(f, "Bad return: %-4d\n", s.counts[counter::bad_returns]);
    paint_line_block(con);

    file_rule(f, 39);
    file_printf(f, "\xD9 LAKOTA: %-4d  ", s.counts[counter::lakota_runs]);
    file_printf(f, "SFMl: %-4d  ", s.counts[counter::sfmail_runs]);
    file_printf(f, "JetMl: %-4d\n", s.counts[counter::jetmail_runs]);
    paint_line_block(con);

    for (int row = 0; row < 3; ++row) {
        door_row(f, s, row);
        paint_line_block(con);
    }

    // 22: the closing rule, with no line end.
    file_rule(f, 79);
    paint_line_block(con);

    show_free_memory(con, s);
}

}  // namespace talvor
