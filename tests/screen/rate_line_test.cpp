// The transfer-rate sampler: which lines it reads, the rate text after "bps", the
// plausibility window of each class and the rate line of row 15.
#include <gtest/gtest.h>

#include <string>

#include "analysis/count_line.h"
#include "analysis/sample_rate.h"
#include "screen/rate_line.h"
#include "analysis/reference_analysis.h"
#include "analysis/model_cells.h"

namespace talvor {
namespace {

using testing::cells_text;

// The sampler, then the rate line painted as the scan paints it for a transfer line.
void sample_rate(console& con, call_stats& stats, const std::string& text) {
    // The check on the first letter is separate from the sampler, so a transfer line paints even
    // when its rate is dropped. Painting comes after sampling, so the row already holds this
    // line's own sample.
    const bool transfer = is_transfer_line(text);  // every one paints the rate line
    sample_rate(stats, text);
    if (transfer) show_rate_line(con, stats);
}

// The text holds raw bytes, as row_text returns them, so the square is the single byte FE and not
// UTF-8. The blank after each \xFE also ends the escape; a digit there would be read as part of
// it.
const std::string no_rates = "BPS:avg/max \xFE 1200:0/0 \xFE 2400:0/0 \xFE 9600:0/0 \xFE 14400:0/0   ";

// A row of 80 columns that shows `text` from column 1.
std::string row_of(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// The console and the counters last for a whole test, so a speed class set by one line applies to
// the lines after it. Tests that loop over cases build fresh ones instead, to keep a case from
// seeing the samples of the one before.
struct sampler : ::testing::Test {
    console con;
    call_stats stats;

    // Unlike the sample_rate helper above, this runs the whole count of a line, so a connect
    // phrase in it also sets the speed class that later samples go to.
    void line(const std::string& text) {
        count_line(stats, text);
        if (is_transfer_line(text)) show_rate_line(con, stats);  // as every transfer line paints it
    }
    std::string rate_row() const { return row_text(con.model, 15); }
};

// Any class other than the first three yields the 14400 record, so callers pass only the four real
// classes.
const rate_class& class_of(const call_stats& s, speed_class c) {
    switch (c) {
    case speed_class::s1200: return s.rate_1200;
    case speed_class::s2400: return s.rate_2400;
    case speed_class::s9600: return s.rate_9600;
    default: return s.rate_14400;
    }
}

TEST_F(sampler, windows_include_both_bounds) {
    struct window_case {
        const char* connect;
        speed_class cls;
        const char* rate;  // the four characters after "bps" and one more
        // Compared only when the case is accepted; in a rejected case it just tells the reader
        // what the text amounts to.
        std::uint32_t sample;
        bool accepted;
    };
    // The bounds are 50 to 200 for 1200, 80 to 500 for 2400, 500 to 1250 for 9600 and 800 to 4500
    // for 14400. Each is tried on the bound and one step outside it.
    const window_case cases[] = {
        {"at 1200 baud", speed_class::s1200, "  50", 50, true},
        {"at 1200 baud", speed_class::s1200, " 200", 200, true},
        {"at 1200 baud", speed_class::s1200, "  49", 49, false},
        {"at 1200 baud", speed_class::s1200, " 201", 201, false},
        {"at 2400 bps", speed_class::s2400, "  80", 80, true},
        {"at 2400 bps", speed_class::s2400, " 500", 500, true},
        {"at 2400 bps", speed_class::s2400, "  79", 79, false},
        {"at 2400 bps", speed_class::s2400, " 501", 501, false},
        {"at 9600 baud", speed_class::s9600, " 500", 500, true},
        {"at 9600 baud", speed_class::s9600, "1250", 1250, true},
        {"at 9600 baud", speed_class::s9600, " 499", 499, false},
        {"at 9600 baud", speed_class::s9600, "1251", 1251, false},
        {"at 14400 bps", speed_class::s14400, " 800", 800, true},
        {"at 14400 bps", speed_class::s14400, "4500", 4500, true},
        {"at 14400 bps", speed_class::s14400, " 799", 799, false},
        {"at 14400 bps", speed_class::s14400, "4501", 4501, false},
        // Only four characters are read.
        {"at 9600 baud", speed_class::s9600, "12345", 1234, true},
        {"at 14400 bps", speed_class::s14400, "12345", 1234, true},
        {"at 1200 baud", speed_class::s1200, "12345", 1234, false},
        {"at 2400 bps", speed_class::s2400, "12345", 1234, false},
        // Blanks in front shorten the number; a sign is read, and a negative rate is
        // larger than any bound once taken as unsigned.
        {"at 1200 baud", speed_class::s1200, " 150", 150, true},
        {"at 1200 baud", speed_class::s1200, "+150", 150, true},
        {"at 1200 baud", speed_class::s1200, "-100", 0, false},
        {"at 2400 bps", speed_class::s2400, "-100", 0, false},
        {"at 9600 baud", speed_class::s9600, "-999", 0, false},
        {"at 14400 bps", speed_class::s14400, "-900", 0, false},
        // Digits stop at the first other character.
        {"at 2400 bps", speed_class::s2400, "1x23", 1, false},
        {"at 2400 bps", speed_class::s2400, "123x", 123, true},
        {"at 2400 bps", speed_class::s2400, "cps ", 0, false},
    };
    for (const window_case& c : cases) {
        // The rate follows the colon directly, so its leading blanks use up some of the four
        // characters. The 9600 in the line is the same in every case and must not choose the
        // class; only the connect line does.
        const std::string transfer = std::string("Z PKZ204G.EXE 9600 bps:") + c.rate + " cps";
        SCOPED_TRACE(std::string(c.connect) + " / " + transfer);
        console fresh_con;
        call_stats fresh;
        count_line(fresh, c.connect);
        sample_rate(fresh_con, fresh, transfer);
        const rate_class& r = class_of(fresh, c.cls);
        if (c.accepted) {
            // The fields are the largest sample, the number of samples, their sum and their
            // average, so after a single sample all but the count equal it.
            EXPECT_EQ(r, (rate_class{c.sample, 1, c.sample, c.sample}));
        } else {
            EXPECT_EQ(r, rate_class{});
        }
        // No other class moves.
        for (speed_class other : {speed_class::s1200, speed_class::s2400, speed_class::s9600, speed_class::s14400})
            if (other != c.cls) {
                EXPECT_EQ(class_of(fresh, other), rate_class{});
            }
    }
}

TEST_F(sampler, only_lines_beginning_with_z_or_e_are_read) {
    line("Connected at 2400 baud");
    struct first_case {
        const char* line;
        bool read;
    };
    const first_case cases[] = {
        {"Z 2400 bps: 200 cps", true}, {"z 2400 bps: 200 cps", true}, {"E 2400 bps: 200 cps", true},
        {"e 2400 bps: 200 cps", true}, {"X 2400 bps: 200 cps", false}, {" Z 2400 bps: 200 cps", false},
        {"Y", false},                  {"", false},
    };
    for (const first_case& c : cases) {
        SCOPED_TRACE(c.line);
        console fresh_con;
        call_stats fresh;
        // Setting the class directly leaves the first letter as the only thing that decides
        // whether the line is read.
        fresh.speed_class = speed_class::s2400;
        sample_rate(fresh_con, fresh, c.line);
        // 200 lies inside the 2400 window, so a missing sample can only mean that the line was not
        // read.
        EXPECT_EQ(fresh.rate_2400.samples, c.read ? 1u : 0u);
        EXPECT_EQ(row_text(fresh_con.model, 15), c.read ? row_of("BPS:avg/max \xFE 1200:0/0 \xFE 2400:200/200 \xFE 9600:0/0 \xFE 14400:0/0   ")
                                                        : std::string(80, ' '));
    }
}

// 4800 is none of the four classes, so the class stays as it was at the start. The 400 would fit
// the 2400 window, so a sampler that fell back to that class would be caught.
TEST_F(sampler, before_any_class_lines_are_painted_but_not_sampled) {
    line("Connected at 4800 baud");
    line("Z PKZ204G.EXE 4800 bps: 400 cps");
    EXPECT_EQ(stats.rate_2400, rate_class{});
    EXPECT_EQ(no_rates.size(), 59u);
    EXPECT_EQ(rate_row(), row_of(no_rates));
}

TEST_F(sampler, a_transfer_line_without_a_rate_gives_zero_and_still_paints) {
    struct no_rate_case {
        const char* line;
    };
    // The upper-case "BPS: 300" shows that the search is case-sensitive, since 300 would be
    // accepted for 2400. A bare "E" is the shortest transfer line.
    const no_rate_case cases[] = {{"Z PKZ204G.EXE"}, {"Z 2400 bps"}, {"Z 2400 bps:"}, {"Z 2400 BPS: 300"}, {"E"}};
    for (const no_rate_case& c : cases) {
        SCOPED_TRACE(c.line);
        console fresh_con;
        call_stats fresh;
        fresh.speed_class = speed_class::s2400;
        sample_rate(fresh_con, fresh, c.line);
        // Zero is below the lower bound of 80, so it is dropped and not counted as a sample that
        // would pull the average down.
        EXPECT_EQ(fresh.rate_2400, rate_class{});
        EXPECT_EQ(row_text(fresh_con.model, 15), row_of(no_rates));
    }
}

TEST_F(sampler, the_first_bps_of_the_line_gives_the_rate) {
    stats.speed_class = speed_class::s2400;
    // Both 90 and 300 fit the 2400 window, so the stored figure tells which "bps:" was used.
    sample_rate(con, stats, "Z bps:  90 then bps: 300");
    EXPECT_EQ(stats.rate_2400, (rate_class{90, 1, 90, 90}));
}

TEST_F(sampler, a_connect_without_class_keeps_the_class_before_it) {
    line("Connected at 9600 baud");
    line("Connected at 4800 baud");
    line("Z X 4800 bps:1000 cps");
    // The 4800 connect left the class at 9600, and 1000 fits that window.
    EXPECT_EQ(stats.rate_9600, (rate_class{1000, 1, 1000, 1000}));
    // The connect phrase on the transfer line itself is classified first.
    line("Z X at 1200 bps: 100 cps");
    EXPECT_EQ(stats.rate_1200, (rate_class{100, 1, 100, 100}));
}

TEST_F(sampler, samples_accumulate_and_the_average_truncates) {
    line("Connected at 9600 baud");
    line("Z a bps:1250");
    line("Z b bps: 500");
    // 1250 + 500 = 1750, and 1750 / 2 = 875.
    EXPECT_EQ(stats.rate_9600, (rate_class{1250, 2, 1750, 875}));
    // The average lost a digit: the blanks at the end cover what was there.
    EXPECT_EQ(rate_row(), row_of("BPS:avg/max \xFE 1200:0/0 \xFE 2400:0/0 \xFE 9600:875/1250 \xFE 14400:0/0   "));
    line("Z c bps: 501");
    // 2251 / 3 is 750.33, stored as 750.
    EXPECT_EQ(stats.rate_9600, (rate_class{1250, 3, 2251, 750}));
    line("Z d bps:1251");  // dropped
    EXPECT_EQ(stats.rate_9600.samples, 3u);
}

TEST_F(sampler, the_sum_is_wide_enough_for_the_average_to_stay_exact) {
    // The totals are seeded directly in place of a million lines. A sum of 4,500,000,000 cut to 32
    // bits would be 205,032,704, and the average would fall to about 205.
    stats.speed_class = speed_class::s14400;
    // Past 2^32 in all: a 32-bit sum would have wrapped.
    stats.rate_14400 = rate_class{4500, 1000000, 4500ull * 1000000, 4500};
    sample_rate(con, stats, "E x bps:4500");
    EXPECT_EQ(stats.rate_14400, (rate_class{4500, 1000001, 4500ull * 1000001, 4500}));
}

// A painter that skipped the row because its figures had not changed would leave it blank here.
TEST_F(sampler, the_rate_line_is_repainted_after_another_painter_wrote_over_it) {
    line("Connected at 2400 baud");
    line("Z a bps: 300");
    const std::string painted = rate_row();
    // clrscr clears the current window only, so the window is first set to row 15. The next paint
    // must set its own window again.
    window(con, 1, 15, 80, 15);
    clrscr(con);
    line("Z b bps: 999");  // dropped: the values are the same, the row is not
    EXPECT_EQ(rate_row(), painted);
}

// The reference painter sets the expected cells. At ten digits a figure the line needs 131
// columns, more than the row has, so what happens to the excess must match too.
TEST_F(sampler, values_of_any_size_are_written_as_the_plain_format_writes_them) {
    for (std::uint32_t value : {0u, 7u, 4500u, 123456u, 4294967295u}) {
        SCOPED_TRACE(value);
        console fast_con, plain_con;
        call_stats fast, plain;
        for (call_stats* s : {&fast, &plain})
            for (rate_class* r : {&s->rate_1200, &s->rate_2400, &s->rate_9600, &s->rate_14400}) *r = {value, 1, value, value};
        // A bare "Z" carries no rate, so it paints the seeded values without changing them.
        sample_rate(fast_con, fast, "Z");
        reference::sample_rate(plain_con, plain, "Z");
        EXPECT_EQ(testing::differing_cells(fast_con.model, plain_con.model), "");
        // The cells can agree while the cursor ends elsewhere, so its position is compared
        // separately.
        EXPECT_EQ(fast_con.model.cursor_x, plain_con.model.cursor_x);
        EXPECT_EQ(fast_con.model.cursor_y, plain_con.model.cursor_y);
    }
}

}  // namespace
}  // namespace talvor
