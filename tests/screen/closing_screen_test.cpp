// The closing screen of a small run, painted by calling the painters in the run's order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "analysis/day_span.h"
#include "analysis/stats_fields.h"
#include "console/console.h"
#include "record/call_stats.h"
#include "screen/averages.h"
#include "screen/closing_screen.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/rate_line.h"
#include "screen/screen_text.h"
#include "screen/status_screen.h"
#include "support/fixed_memory.h"

namespace talvor {
namespace {

using testing::screen_attrs;
using testing::screen_text;

constexpr std::uint8_t startup = 0x1E;  // yellow on blue: not the scan's light grey

// Standard output of the console, caught in a pipe.
struct caught_stdout {
    int fds[2] = {-1, -1};
    caught_stdout() {
        if (::pipe(fds) != 0) std::abort();
    }
    ~caught_stdout() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    std::string take() {
        ::close(fds[1]);
        fds[1] = -1;
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
};

// A run of three lines, up to the closing screen: the painters in the run's order, with
// the statistics the analysis would have left, filled in by hand.
struct finished_run {
    caught_stdout out;
    console con;
    call_stats stats;

    finished_run() {
        con.memory = testing::fixed_memory;
        con.stdout_fd = out.fds[1];
        con.model.attr = con.model.startup_attr = startup;
        draw_banner(con);
        _setcursortype(con, no_cursor);
        draw_status_screen(con);
        stats.log_length = 300;
        for (std::int64_t position = 100; position <= 300; position += 100) {
            show_progress(con, progress_percent(position, stats.log_length));
            select_cell(con, cells::line_number);
            put_decimal(con, stats.line_number);
            bump(stats.line_number);
            show_free_memory(con, farcoreleft(con));
        }
        // What the scan left on rows 15 and 17: longer than what the close puts there.
        select_cell(con, cells::rate_line);
        put_text(con, "BPS:avg/max \xFE 1200:999/999 \xFE 2400:999/999 \xFE 9600:9999/9999 \xFE 14400:0/0   ");
        select_cell(con, cells::door_line_area);
        put_text(con, "Executed Door K: a door line of 39 char");
        stats.counts[counter::callers] = 12;
        stats.counts[counter::downloads] = 7;
        stats.counts[counter::doors_run] = 3;
        stats.first_date.assign("03-10-93");
        stats.last_date.assign("03-15-93");
        stats.rate_2400 = rate_class{150, 2, 246, 123};
        stats.rate_9600 = rate_class{1100, 1, 1000, 1000};
        stats.top_door_sentence.assign("Most Used Door: Door K, 3 uses!");

        settle_day_span(stats);
        show_free_memory(con, farcoreleft(con));
        show_free_memory(con, farcoreleft(con));
        show_daily_averages(con, stats);
        // The display-file phase: a caption and a block for each of 22 lines, once per file.
        select_cell(con, cells::writing_caption);
        put_text(con, "Writing displays: ");
        for (int file = 0; file < 2; ++file) {
            select_cell(con, cells::writing_blocks);
            clrscr(con);
            for (int line = 0; line < 22; ++line) put_text(con, "\xDB");
            if (file == 0) show_free_memory(con, farcoreleft(con));
        }
    }
};

TEST(ClosingScreen, FinishedScreenOfASmallRun) {
    finished_run run;
    int closes = 0;
    draw_closing_screen(run.con, run.stats, [&] {
        // The files are closed once the door line has its sentence, before the console is
        // handed back.
        ++closes;
        EXPECT_EQ(screen_text(run.con.model, 17, 1, 31), "Most Used Door: Door K, 3 uses!");
        EXPECT_EQ(run.con.model.attr, 15);
        EXPECT_TRUE(run.con.model.cursor_visible);
    });
    const screen_model& m = run.con.model;
    EXPECT_EQ(closes, 1);

    // 12 calls, 7 downloads and 3 doors over five days, in light grey on the red label line.
    EXPECT_EQ(screen_text(m, 13),
              "   Avg calls per day: 2     Avg D/Ls per day: 1     Avg doors per day: 0        ");
    EXPECT_EQ(screen_attrs(m, 13),
              "rrrrrrrrrrrrrrrrrrrrrr....rrrrrrrrrrrrrrrrrrrr....rrrrrrrrrrrrrrrrrrrrr....rrr??");

    // Labels in white, values in light grey, the rest of the row cleared in white.
    EXPECT_EQ(screen_text(m, 15),
              "BPS:avg/max ■ 1200:0/0 ■ 2400:123/150 ■ 9600:1000/1100 ■ 14400:0/0              ");
    console live;
    show_rate_line(live, run.stats);
    EXPECT_EQ(screen_text(m, 15), screen_text(live.model, 15)) << "not the characters of the live rate line";
    EXPECT_EQ(screen_attrs(m, 15),
              "wwww........wwwwwww....wwwwwww........wwwwwww..........wwwwwwww......wwwwwwwwwww");

    EXPECT_EQ(screen_text(m, 17),
              "Most Used Door: Door K, 3 uses!        │  Doors run:         Bad return:        ");
    EXPECT_EQ(screen_attrs(m, 17, 1, 40), std::string(39, 'w') + "b");

    std::string full_bar;
    for (int k = 0; k < 50; ++k) full_bar += "▓";
    EXPECT_EQ(screen_text(m, 23), "    ┤" + full_bar + "├   100% Complete        ");

    // " Done!" behind the 22nd block, the last memory figure after it.
    EXPECT_EQ(screen_text(m, 24),
              "Writing displays: ██████████████████████ Done!         Available Memory: 512k   ");
    EXPECT_EQ(screen_attrs(m, 24),
              "................................................yyyyyyyyyyyyyyyyyyyyyyyyy......?");

    EXPECT_TRUE(m.cursor_visible);
    EXPECT_EQ(m.attr, startup);
    EXPECT_EQ(m.window, (text_window{1, 1, 80, 25}));
    EXPECT_EQ(m.cursor_x, 1);
    EXPECT_EQ(m.cursor_y, 24);
    EXPECT_EQ(run.out.take(), "") << "headless, the line ends that take the cursor down print nothing";
}

TEST(ClosingScreen, FilesThatCannotBeWrittenEndTheRunThere) {
    // What the driver throws when a file cannot be closed; the screen only lets it pass.
    struct run_ended {};
    finished_run run;
    EXPECT_THROW(draw_closing_screen(run.con, run.stats, [] { throw run_ended{}; }), run_ended);
    // The console is not handed back: no start-up attribute, no whole-screen window, no
    // line ends.
    EXPECT_EQ(run.con.model.attr, 15);
    EXPECT_EQ(run.con.model.window, (text_window{1, 17, 39, 17}));
    EXPECT_EQ(run.out.take(), "");
}

// The end of the run paints a record whose day span is already settled: nothing it
// paints changes the record, so the files written between its paintings and after
// them are written from the same record. A log of one day shows its counts as averages.
TEST(ClosingScreen, PaintsTheSettledRecordWithoutChangingIt) {
    finished_run run;
    run.stats.last_date = run.stats.first_date;
    settle_day_span(run.stats);
    const call_stats settled = run.stats;
    show_daily_averages(run.con, run.stats);
    draw_closing_screen(run.con, run.stats, [] {});
    EXPECT_EQ(testing::all_fields(run.stats), testing::all_fields(settled));
    EXPECT_EQ(run.stats.day_span, 1);
    EXPECT_EQ(screen_text(run.con.model, 13),
              "   Avg calls per day: 12    Avg D/Ls per day: 7     Avg doors per day: 3        ");
}

}  // namespace
}  // namespace talvor
