#include "screen/closing_screen.h"

#include "analysis/calendar.h"
#include "screen/paint.h"
#include "screen/progress.h"

namespace talvor {

namespace {

constexpr std::uint8_t light_grey = 7;
constexpr std::uint8_t white = 15;
// 22 line feeds and the line end that puts adds: from row 1 down to column 1 of row 24.
constexpr std::size_t final_line_ends = 23;

// The rate line of row 15 once more, the labels in white and the values in light grey.
void paint_final_rate_line(console& con, const call_stats& stats) {
    struct labelled_rate {
        std::string_view label;
        const rate_class& rates;
        std::string_view tail;
    };
    const labelled_rate classes[] = {
        {"\xFE 1200:", stats.rate_1200, " "},
        {"\xFE 2400:", stats.rate_2400, " "},
        {"\xFE 9600:", stats.rate_9600, " "},
        {"\xFE 14400:", stats.rate_14400, "   "},
    };
    textattr(con, white);
    select_cell(con, cells::rate_line);
    clrscr(con);
    put_text(con, "BPS:");
    textattr(con, light_grey);
    put_text(con, "avg/max ");
    for (const labelled_rate& c : classes) {
        textattr(con, white);
        put_text(con, c.label);
        textattr(con, light_grey);
        put_unsigned(con, c.rates.average);
        put_text(con, "/");
        put_unsigned(con, c.rates.max);
        put_text(con, c.tail);
    }
}

}  // namespace

void draw_closing_screen(console& con, call_stats& stats, const std::function<void()>& close_all) {
    // Behind the last block of the display-file phase, in its window.
    put_text(con, " Done!");
    show_free_memory(con, stats);
    _setcursortype(con, normal_cursor);

    paint_final_rate_line(con, stats);
    show_free_memory(con, stats);

    textattr(con, white);
    select_cell(con, cells::door_line_area);
    clrscr(con);
    put_text(con, stats.top_door_sentence.view());

    close_all();

    textattr(con, light_grey);
    show_free_memory(con, stats);
    show_daily_averages(con, stats);

    // The console as the run found it, the finished screen left above the cursor.
    normvideo(con);
    window(con, 1, 1, screen_columns, screen_rows);
    console_line_ends(con, final_line_ends);
}

}  // namespace talvor
