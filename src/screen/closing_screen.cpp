#include "screen/closing_screen.h"

#include "screen/averages.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/rate_line.h"

namespace talvor {

namespace {

constexpr std::uint8_t light_grey = 7;
constexpr std::uint8_t white = 15;
// 22 line feeds and the line end that puts adds: from row 1 down to column 1 of row 24.
constexpr std::size_t final_line_ends = 23;

}  // namespace

void draw_closing_screen(console& con, const call_stats& stats, const std::function<void()>& close_all) {
    // Behind the last block of the display-file phase, in its window.
    put_text(con, " Done!");
    show_free_memory(con, farcoreleft(con));
    _setcursortype(con, normal_cursor);

    // The rate line once more, the labels in white and the figures in light grey.
    textattr(con, white);
    select_cell(con, cells::rate_line);
    clrscr(con);
    write_rate_line(con, stats, white, light_grey);
    show_free_memory(con, farcoreleft(con));

    textattr(con, white);
    select_cell(con, cells::door_line_area);
    clrscr(con);
    put_text(con, stats.top_door_sentence.view());

    close_all();

    textattr(con, light_grey);
    show_free_memory(con, farcoreleft(con));
    show_daily_averages(con, stats);

    // The console as the run found it, the finished screen left above the cursor.
    normvideo(con);
    window(con, 1, 1, screen_columns, screen_rows);
    console_line_ends(con, final_line_ends);
}

}  // namespace talvor
