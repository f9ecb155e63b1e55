// <base>.CLR: the bulletin of <base>.BBS with ANSI colour sequences. Bold colours:
// \x1b[1;36m cyan, 37 white, 34 blue, 33 yellow, 32 green, 31 red, 35 magenta; \x1b[0m
// resets to the terminal's default before every number.
#include "display/display_files.h"
#include "display/display_text.h"
#include "display/writing_progress.h"
#include "screen/credits.h"

namespace talvor {

namespace {

// A section rule in blue with its title in yellow between blue brackets.
void section_rule(output_file& f, int before, const char* title) {
    // Blue covers both rule parts and the brackets, so it is set again after the yellow title. The
    // widths add up to 79: for the first section 47, then 2 + 23 + 2 for the bracketed title, then
    // 5. A title of another length needs another `before`.
    file_write(f, "\x1b[1;34m");
    file_rule(f, before);
    file_printf(f, "[ \x1b[1;33m%s \x1b[1;34m]", title);
    file_rule(f, 5);
    file_write(f, "\x1b[0m\n");
}

// Lines 19 to 21: the 24 doors in eight columns of three, top to bottom.
void door_row(output_file& f, const call_stats& s, int row) {
    file_write(f, " ");
    for (int column = 0; column < 8; ++column) {
        // Consecutive doors run down a column: row 1, column 2 gives 7, and the last, row 2,
        // column 7, gives 23. The same k picks the letter and the counter, so the two must keep
        // one order.
        const int k = 3 * column + row;
        // %-4d pads but never cuts: a count of five digits pushes the rest of its line right.
        file_printf(f, "\x1b[1;35m%c: \x1b[0m%-4d", door_letters[k], s.counts[door_counter(k)]);
        file_write(f, column < 7 ? "   " : "\n");
    }
}

}  // namespace

// Writes the 22 lines of the bulletin from top to bottom. One paint_line_block follows each line,
// the last included, so a line added or removed takes its call with it.
void write_ansi_display(console& con, call_stats& s, output_file& f) {
    clear_writing_blocks(con);

    // 1: the banner.
    file_write(f, "\x1b[1;36m");
    file_write(f, program_title);
    // \xFE is the square of code page 437, a single byte in the file, so the text is not UTF-8.
    file_write(f, "\x1b[1;37m\xFE \x1b[1;36m");
    file_write(f, credit_first);
    file_write(f, " \x1b[1;37m\xFE \x1b[1;36m");
    file_write(f, credit_second);
    file_write(f, "\x1b[0m\n");
    paint_line_block(con);

    // 2: the period covered, with no colour at all.
    file_printf(f, "Based on CALLERS.LOG data from %s at %s to %s at %s\n", s.first_date.c_str(),
                s.first_time.c_str(), s.last_date.c_str(), s.last_time.c_str());
    paint_line_block(con);

    // 3 to 7: calls by node and speed.
    section_rule(f, 47, "Calls by Node and Speed");
    paint_line_block(con);

    // The first label of each of these four lines takes 10 columns and the later ones 7, with four
    // spaces between fields, so the counts stand in line. Node labels start at 1 but node_counter
    // at 0.
    file_printf(f, "\x1b[1;37m Callers: \x1b[0m%-4d    ", s.counts[counter::callers]);
    file_printf(f, "\x1b[1;37mNode1: \x1b[0m%-4d    ", s.counts[node_counter(0)]);
    file_printf(f, "\x1b[1;37mNode2: \x1b[0m%-4d    ", s.counts[node_counter(1)]);
    file_printf(f, "\x1b[1;37mNode3: \x1b[0m%-4d    ", s.counts[node_counter(2)]);
    file_printf(f, "\x1b[1;37mNode4: \x1b[0m%-4d\n", s.counts[node_counter(3)]);
    paint_line_block(con);

    file_printf(f, "\x1b[1;32m   Local: \x1b[0m%-4d    ", s.counts[counter::local_logons]);
    file_printf(f, "\x1b[1;37mNode5: \x1b[0m%-4d    ", s.counts[node_counter(4)]);
    file_printf(f, "\x1b[1;37mNode6: \x1b[0m%-4d    ", s.counts[node_counter(5)]);
    file_printf(f, "\x1b[1;37mNode7: \x1b[0m%-4d    ", s.counts[node_counter(6)]);
    file_printf(f, "\x1b[1;37mNode8: \x1b[0m%-4d\n", s.counts[node_counter(7)]);
    paint_line_block(con);

    // speed_counter runs from 0 for 300 to 9 for 38400, in the order of the labels on these two
    // lines.
    file_printf(f, "   \x1b[1;32m  300: \x1b[0m%-4d    ", s.counts[speed_counter(0)]);
    file_printf(f, "\x1b[1;32m 1200: \x1b[0m%-4d    ", s.counts[speed_counter(1)]);
    file_printf(f, "\x1b[1;32m 2400: \x1b[0m%-4d    ", s.counts[speed_counter(2)]);
    file_printf(f, "\x1b[1;32m 4800: \x1b[0m%-4d    ", s.counts[speed_counter(3)]);
    file_printf(f, "\x1b[1;32m 9600: \x1b[0m%-4d\n", s.counts[speed_counter(4)]);
    paint_line_block(con);

    file_printf(f, "   \x1b[1;32m12000: \x1b[0m%-4d    ", s.counts[speed_counter(5)]);
    file_printf(f, "\x1b[1;32m14400: \x1b[0m%-4d    ", s.counts[speed_counter(6)]);
    file_printf(f, "\x1b[1;32m16800: \x1b[0m%-4d    ", s.counts[speed_counter(7)]);
    file_printf(f, "\x1b[1;32m19200: \x1b[0m%-4d    ", s.counts[speed_counter(8)]);
    file_printf(f, "\x1b[1;32m38400: \x1b[0m%-4d\n", s.counts[speed_counter(9)]);
    paint_line_block(con);

    // 8 to 13: general statistics.
    section_rule(f, 52, "General Statistics");
    paint_line_block(con);

    // Labels are padded on the left to one width per column, here 13, 15, 14 and 14, which keeps
    // the colons under each other.
    file_printf(f, " \x1b[1;31m    Uploads: \x1b[0m%-4d ", s.counts[counter::uploads]);
    file_printf(f, "\x1b[1;31mMessages left: \x1b[0m%-4d  ", s.counts[counter::messages_left]);
    file_printf(f, "\x1b[1;31mBulltns Read: \x1b[0m%-4d  ", s.counts[counter::bulletins_read]);
    file_printf(f, "\x1b[1;31m  Invalid PW: \x1b[0m%-4d\n", s.counts[counter::invalid_pw]);
    paint_line_block(con);

    file_printf(f, " \x1b[1;31m  Downloads: \x1b[0m%-4d ", s.counts[counter::downloads]);
    file_printf(f, "\x1b[1;31m Deleted msgs: \x1b[0m%-4d  ", s.counts[counter::deleted_msgs]);
    file_printf(f, "\x1b[1;31m   Used ANSI: \x1b[0m%-4d  ", s.counts[counter::used_ansi]);
    file_printf(f, "\x1b[1;31m  Changed PW: \x1b[0m%-4d\n", s.counts[counter::changed_pw]);
    paint_line_block(con);

    file_printf(f, " \x1b[1;31m  Ext Xfers: \x1b[0m%-4d ", s.counts[counter::ext_xfers]);
    file_printf(f, "\x1b[1;31m     Comments: \x1b[0m%-4d  ", s.counts[counter::comments]);
    file_printf(f, "\x1b[1;31m  Node chats: \x1b[0m%-4d  ", s.counts[counter::node_chats]);
    file_printf(f, "\x1b[1;31mChngd phone#: \x1b[0m%-4d\n", s.counts[counter::phone_changes]);
    paint_line_block(con);

    file_printf(f, " \x1b[1;31mNew callers: \x1b[0m%-4d ", s.counts[counter::new_callers]);
    file_printf(f, "\x1b[1;31m  Sysop paged: \x1b[0m%-4d  ", s.counts[counter::sysop_pages]);
    // One space after this count, not two: the label that follows is a column wider than those
    // above it, and its count still starts in the same column.
    file_printf(f, "\x1b[1;31m  Error Corr: \x1b[0m%-4d ", s.counts[counter::error_corr]);
    file_printf(f, "\x1b[1;31mSleep Timeout: \x1b[0m%-4d\n", s.counts[counter::sleep_timeouts]);
    paint_line_block(con);

    // The averages are whole numbers, as %-4d needs an int from per_day; all three use the same
    // day_span.
    file_printf(f, "  \x1b[1;31m Avg calls per day: \x1b[0m%-4d  ", per_day(s.counts[counter::callers], s.day_span));
    file_printf(f, "\x1b[1;31mAvg D/Ls per day: \x1b[0m%-4d  ", per_day(s.counts[counter::downloads], s.day_span));
    file_printf(f, "\x1b[1;31mAvg doors per day: \x1b[0m%-4d\n", per_day(s.counts[counter::doors_run], s.day_span));
    paint_line_block(con);

    // 14 and 15: transfer rates, average then largest, per speed class.
    section_rule(f, 45, "Zmodem and Puma CPS rates");
    paint_line_block(con);

    // Only four of the ten speeds counted above have rates. The space after \xFE also ends the
    // escape: a digit right behind it would be read as part of the hex number.
    file_write(f, "\x1b[1;37m BPS:\x1b[0mavg/max \x1b[1;37m\xFE 1200:\x1b[0m");
    file_rates(f, s.rate_1200);
    file_write(f, " \x1b[1;37m\xFE 2400:\x1b[0m");
    file_rates(f, s.rate_2400);
    file_write(f, " \x1b[1;37m\xFE 9600:\x1b[0m");
    file_rates(f, s.rate_9600);
    file_write(f, " \x1b[1;37m\xFE 14400:\x1b[0m");
    file_rates(f, s.rate_14400);
    file_write(f, "\n");
    paint_line_block(con);

    // 16 to 21: door usage, the top-door sentence boxed in at column 40.
    file_write(f, "\x1b[1;34m");
    file_rule(f, 39);
    // The box border starts here: a tee in column 40, with the bar and then the closing corner
    // under it on the next two lines. The widths 39 + 1 + 20 + 14 + 5 again make 79.
    file_write(f, "\xC2");
    file_rule(f, 20);
    file_write(f, "[ \x1b[1;33mDoor Usage \x1b[1;34m]");
    file_rule(f, 5);
    file_write(f, "\x1b[0m\n");
    paint_line_block(con);

    // A space and 38 columns put the bar in column 40; a longer sentence would not be cut and
    // would move it.
    file_printf(f, " \x1b[1;37m%-38s\x1b[1;34m\xB3   ", s.top_door_sentence.c_str());
    file_printf(f, "\x1b[1;35mDoors run: \x1b[0m%-4d    ", s.counts[counter::doors_run]);
    file_printf(f, "\x1b[1;35mBad return: \x1b[0m%-4d\n", s.counts[counter::bad_returns]);
    paint_line_block(con);

    file_write(f, "\x1b[1;34m");
    file_rule(f, 39);
    file_printf(f, "\xD9 \x1b[1;36mLAKOTA: \x1b[0m%-4d  ", s.counts[counter::lakota_runs]);
    file_printf(f, "\x1b[1;36mSFMl: \x1b[0m%-4d  ", s.counts[counter::sfmail_runs]);
    file_printf(f, "\x1b[1;36mJetMl: \x1b[0m%-4d\n", s.counts[counter::jetmail_runs]);
    paint_line_block(con);

    for (int row = 0; row < 3; ++row) {
        door_row(f, s, row);
        paint_line_block(con);
    }

    // 22: the closing rule, with no line end.
    file_write(f, "\x1b[1;34m");
    file_rule(f, 79);
    // Back to the default colours, so that text shown after the bulletin does not come out blue.
    file_write(f, "\x1b[0m");
    paint_line_block(con);
}

}  // namespace talvor
