// The per-day averages of row 13 over the settled day span, and that painting them
// between changes gives what working everything out afresh gives.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "analysis/model_cells.h"
#include "analysis/reference_analysis.h"
#include "analysis/stats_fields.h"
#include "screen/averages.h"

namespace talvor {
namespace {

using testing::cells_text;

// GoogleTest builds a new fixture for each test, so the console starts with no cells left over
// from another test.
struct averages : ::testing::Test {
    console con;
    call_stats stats;

    // Settles the span at once, because the painter divides by the settled day_span. A test that
    // afterwards changes nothing but counters need not settle again.
    void dates(const char* first, const char* last) {
        stats.first_date.assign(first);
        stats.last_date.assign(last);
        settle_day_span(stats);
    }
    std::string row13() const { return row_text(con.model, 13); }
};

TEST_F(averages, show_each_counter_divided_by_the_day_span) {
    struct average_case {
        const char* first;
        const char* last;
        std::int32_t callers, downloads, doors;
        const char* calls_cell;
        const char* downloads_cell;
        const char* doors_cell;
        std::int32_t span;
    };
    // Quotients are cut toward zero: over 7 days 45 gives 6, 7 gives 1 and 6 gives 0. December 40
    // counts as January 9, so 01-01-94 comes 8 days before it and 16 / -8 shows -2. The sixth
    // character of a number fills the cell, which scrolls blank, and what follows starts at the
    // left again: 1234567 leaves its 7, and the 11 characters of -2147483648 leave 83648.
    const average_case cases[] = {
        {"03-01-93", "03-08-93", 45, 7, 6, "6     ", "1     ", "0     ", 7},
        {"03-01-93", "03-01-93", 45, 7, 6, "45    ", "7     ", "6     ", 1},     // span 0: the counts
        {"", "", 3, 0, 0, "3     ", "0     ", "0     ", 1},
        {"01-01-93", "01-01-94", 36500, 3650, 365000, "100   ", "10    ", "1000  ", 365},
        {"01-01-93", "01-02-93", 12345, 99999, 100000, "12345 ", "99999 ", "      ", 1},  // six: blank
        {"01-01-93", "01-02-93", 1234567, -1, 0, "7     ", "-1    ", "0     ", 1},
        // The later date first: still the days from the earlier.
        {"03-08-93", "03-01-93", 45, 0, 0, "6     ", "0     ", "0     ", 7},
        // A span that comes out negative divides with its sign.
        {"12-40-93", "01-01-94", 16, 0, 0, "-2    ", "0     ", "0     ", -8},
        // The one quotient beyond 32 bits wraps: -2147483648, whose last five remain.
        {"12-33-93", "01-01-94", INT_MIN, 0, 0, "83648 ", "0     ", "0     ", -1},
    };
    for (const average_case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.last + " " + std::to_string(c.callers));
        // A new console for each case: a short number does not blank the whole cell, so digits of
        // the case before would show through.
        console fresh_con;
        call_stats s;
        s.first_date.assign(c.first);
        s.last_date.assign(c.last);
        s.counts[counter::callers] = c.callers;
        s.counts[counter::downloads] = c.downloads;
        s.counts[counter::doors_run] = c.doors;
        // Must follow the dates and precede the painting, which divides by the span stored here.
        // The span is read back after the painting, so the last check also shows that painting
        // left it alone.
        settle_day_span(s);
        show_daily_averages(fresh_con, s);
        EXPECT_EQ(cells_text(fresh_con.model, 23, 13, 6), c.calls_cell);
        EXPECT_EQ(cells_text(fresh_con.model, 47, 13, 6), c.downloads_cell);
        EXPECT_EQ(cells_text(fresh_con.model, 72, 13, 6), c.doors_cell);
        EXPECT_EQ(s.day_span, c.span);
    }
}

TEST_F(averages, forty_five_calls_over_seven_days_show_six_and_three_blanks) {
    dates("03-01-93", "03-08-93");
    stats.counts[counter::callers] = 45;
    show_daily_averages(con, stats);
    EXPECT_EQ(cells_text(con.model, 23, 13, 4), "6   ");
    // Nothing set an attribute here, so the cell carries the one the console starts with.
    EXPECT_EQ(con.model.at(23, 13).attr, 7);
}

TEST_F(averages, are_painted_again_when_something_else_wrote_over_them) {
    dates("03-01-93", "03-08-93");
    stats.counts[counter::callers] = 45;
    show_daily_averages(con, stats);
    const std::string painted = row13();
    // Columns 20 to 80 take in the three cells, at 23, 47 and 72. The record stays the same, so a
    // painter that looked for changes in the record alone would leave them blank. No status screen
    // was drawn, so the clearing loses no labels and the whole row can be compared.
    window(con, 20, 13, 80, 13);
    clrscr(con);
    show_daily_averages(con, stats);
    EXPECT_EQ(row13(), painted);
    // In another attribute, they are painted in it.
    textattr(con, 12);
    // The characters are already right and just the attribute differs, so the first and last cells
    // are checked by attribute.
    show_daily_averages(con, stats);
    EXPECT_EQ(con.model.at(23, 13).attr, 12);
    EXPECT_EQ(con.model.at(72, 13).attr, 12);
}

TEST_F(averages, a_shorter_average_leaves_the_tail_of_a_longer_one) {
    // One day apart, so the span is 1 and the averages are the counts themselves.
    dates("01-01-93", "01-02-93");
    stats.counts[counter::callers] = 123456;
    show_daily_averages(con, stats);
    EXPECT_EQ(cells_text(con.model, 23, 13, 6), "      ");
    stats.counts[counter::callers] = 12345;
    show_daily_averages(con, stats);
    EXPECT_EQ(cells_text(con.model, 23, 13, 6), "12345 ");
    // A number is padded to four characters: "7   " covers the 1234 of 12345, and the 5 in the
    // fifth column stays.
    stats.counts[counter::callers] = 7;
    show_daily_averages(con, stats);
    EXPECT_EQ(cells_text(con.model, 23, 13, 6), "7   5 ");
}

// Calls with changing inputs, against the plain version that works everything out and
// writes every cell each time, on two consoles started alike: the same record, the
// same screen, window and cursor after every call.
TEST_F(averages, remembered_results_equal_working_them_out_afresh) {
    const char* dates_pool[] = {"", "03-01-93", "03-08-93", "12-31-92", "01-01-94", "02-29-96", "12-40-93",
                                "13-13-13", "00-00-00", "1-1-40000", "07/04/76", "03-08-9"};
    // The fixed seed repeats the same steps in each run of the test, so the step number in a
    // failure message can be reproduced.
    std::mt19937 rng(13);
    console fast_con, plain_con;
    call_stats fast, plain;
    for (int step = 0; step < 20000; ++step) {
        // Values 6 to 9 match no branch below, so about four steps in ten paint with nothing
        // changed.
        const int what = static_cast<int>(rng() % 10);
        // Makes one edit to both records. Random values are drawn before the call, not inside the
        // lambda, or the two records would get different ones.
        auto change = [&](auto&& apply) {
            apply(fast);
            apply(plain);
        };
        if (what == 0) {
            const char* d = dates_pool[rng() % std::size(dates_pool)];
            change([&](call_stats& s) { s.last_date.assign(d); });
        } else if (what == 1) {
            const char* d = dates_pool[rng() % std::size(dates_pool)];
            change([&](call_stats& s) { s.first_date.assign(d); });
        } else if (what == 2) {
            change([&](call_stats& s) { bump(s.counts[counter::callers]); });
        } else if (what == 3) {
            // The whole 32-bit range, negative numbers included, so the downloads average is often
            // wider than its cell.
            const std::int32_t big = static_cast<std::int32_t>(rng());
            change([&](call_stats& s) { s.counts[counter::downloads] = big; });
        } else if (what == 4) {
            change([&](call_stats& s) { bump(s.counts[counter::doors_run]); });
        } else if (what == 5) {
            // Another painter writes over part of row 13, or the attribute changes.
            const int left = 1 + static_cast<int>(rng() % 70);
            const auto attr = static_cast<std::uint8_t>(rng() % 3 == 0 ? 7 + rng() % 3 : 7);
            for (console* c : {&fast_con, &plain_con}) {
                textattr(*c, attr);
                // left runs from 1 to 70, which keeps the window within column 79. The text lands
                // on its first three columns: 21 to 28 touches the calls cell, and 70 puts the z
                // on column 72, where the doors cell begins.
                window(*c, left, 13, left + 9, 13);
                put_text(*c, "xyz");
            }
        }
        // The plain record is not settled here: the reference gets it as it is and must arrive at
        // the same fields by itself.
        settle_day_span(fast);
        show_daily_averages(fast_con, fast);
        reference::show_daily_averages(plain_con, plain);
        ASSERT_EQ(testing::all_fields(fast), testing::all_fields(plain)) << "step " << step;
        ASSERT_EQ(testing::differing_cells(fast_con.model, plain_con.model), "") << "step " << step;
        ASSERT_EQ(fast_con.model.window, plain_con.model.window) << "step " << step;
        ASSERT_EQ(fast_con.model.cursor_x, plain_con.model.cursor_x) << "step " << step;
        ASSERT_EQ(fast_con.model.cursor_y, plain_con.model.cursor_y) << "step " << step;
    }
}

// Long runs of counters growing by one over fixed spans (the averages then follow the
// remainders), across zero from below and into the wrap, against the plain version.
TEST_F(averages, counters_growing_by_one_follow_the_plain_version) {
    // With a span of 1, the run from 95 soon grows from two digits to three, and the one from -30
    // passes zero. From 2147483000, the 648th call wraps to -2147483648.
    const struct {
        const char* first;
        const char* last;
        std::int32_t start;
    } runs[] = {
        {"03-01-93", "03-08-93", 0},          {"03-01-93", "03-01-93", 95},
        {"01-01-92", "12-31-93", 1000},       {"03-08-93", "03-01-93", 3},  // a negative span
        {"03-01-93", "03-02-93", -30},        {"01-01-93", "02-01-93", 2147483000},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(::testing::Message() << r.first << " / " << r.last << " from " << r.start);
        console fast_con, plain_con;
        call_stats fast, plain;
        for (call_stats* s : {&fast, &plain}) {
            s->first_date.assign(r.first);
            s->last_date.assign(r.last);
            s->counts[counter::callers] = r.start;
            s->counts[counter::downloads] = r.start / 2;
            s->counts[counter::doors_run] = r.start;
        }
        // Once is enough: the loop changes counters and leaves the dates alone.
        settle_day_span(fast);
        std::mt19937 rng(5);
        for (int step = 0; step < 3000; ++step) {
            // 0 bumps callers, 1 downloads, 2 doors, and 3 callers and downloads together. Callers
            // thus grow on about half of the 3000 steps, enough to reach the wrap.
            const unsigned which = rng() % 4;
            for (call_stats* s : {&fast, &plain}) {
                if (which == 0 || which == 3) bump(s->counts[counter::callers]);
                if (which == 1 || which == 3) bump(s->counts[counter::downloads]);
                if (which == 2) bump(s->counts[counter::doors_run]);
            }
            show_daily_averages(fast_con, fast);
            reference::show_daily_averages(plain_con, plain);
            ASSERT_EQ(testing::all_fields(fast), testing::all_fields(plain)) << "step " << step;
            ASSERT_EQ(testing::differing_cells(fast_con.model, plain_con.model), "") << "step " << step;
        }
    }
}

}  // namespace
}  // namespace talvor
