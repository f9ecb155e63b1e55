#include "analysis/date_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/count_line.h"

namespace talvor {
namespace {

TEST(DateWindow, Days) {
    struct example {
        const char* text;
        const char* day;  // as format_day writes it; nullptr: no date
    } examples[] = {
        {"11-03-93", "11-03-1993"},   {"1-3-93", "01-03-1993"},     {"11/03/93", "11-03-1993"},
        {"11-03-1993", "11-03-1993"}, {"02-29-00", "02-29-2000"},   {"02-29-2000", "02-29-2000"},
        {"12-31-68", "12-31-2068"},   {"01-01-69", "01-01-1969"},   {"02-28-99  ", "02-28-1999"},
        {"01-01-1970", "01-01-1970"}, {"03-01-1900", "03-01-1900"}, {"12-31-9999", "12-31-9999"},
        {"02-29-1900", nullptr},      {"02-29-93", nullptr},        {"13-01-93", nullptr},
        {"00-10-93", nullptr},        {"04-31-93", nullptr},        {"10-00-93", nullptr},
        {"10-01-993", nullptr},       {"10-01-9", nullptr},         {"10-01-19931", nullptr},
        {"", nullptr},                {"10-01", nullptr},           {"10.01.93", nullptr},
        {" 10-01-93", nullptr},       {"10-01-93x", nullptr},       {"111-01-93", nullptr},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.text);
        const std::optional<day_number> day = parse_day(e.text);
        ASSERT_EQ(day.has_value(), e.day != nullptr);
        if (day) {
            EXPECT_EQ(format_day(*day), e.day);
        }
    }
    // Consecutive days are one apart, across months, leap days and the year 2000.
    EXPECT_EQ(*parse_day("01-01-70"), 0);
    EXPECT_EQ(*parse_day("03-01-00") - *parse_day("02-28-00"), 2);
    EXPECT_EQ(*parse_day("01-14-00") - *parse_day("12-15-99"), 30);
    EXPECT_EQ(*parse_day("01-01-2001") - *parse_day("01-01-2000"), 366);
    for (day_number d = *parse_day("01-01-0001"); d <= *parse_day("12-31-9999"); d += 997)
        EXPECT_EQ(*parse_day(format_day(d)), d);
    // The ISO form the report writes, digit by digit: the same date, read back as that day,
    // every day of three centuries and some across the rest.
    EXPECT_EQ(iso_day(0), "1970-01-01");
    EXPECT_EQ(iso_day(-1), "1969-12-31");
    EXPECT_EQ(iso_day(*parse_day("02-29-2000")), "2000-02-29");
    EXPECT_EQ(iso_day(*parse_day("01-01-0001")), "0001-01-01");
    EXPECT_EQ(iso_day(*parse_day("12-31-9999")), "9999-12-31");
    for (day_number d = *parse_day("01-01-1900"); d <= *parse_day("12-31-2199"); ++d) {
        const std::string iso = iso_day(d);
        ASSERT_EQ(iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(0, 4), format_day(d));
        ASSERT_EQ(parse_iso_day(iso), d) << iso;
    }
    for (day_number d = *parse_day("01-01-0001"); d <= *parse_day("12-31-9999"); d += 997)
        EXPECT_EQ(parse_iso_day(iso_day(d)), d);
}

TEST(DateWindow, WindowsHoldTheirEnds) {
    const day_number oct1 = *parse_day("10-01-93"), oct31 = *parse_day("10-31-93");
    date_window w;
    EXPECT_FALSE(w.given());
    w.since = oct1;
    w.until = oct31;
    EXPECT_TRUE(w.given());
    EXPECT_TRUE(w.holds(oct1));
    EXPECT_TRUE(w.holds(oct31));
    EXPECT_FALSE(w.holds(oct1 - 1));
    EXPECT_FALSE(w.holds(oct31 + 1));

    const date_window week = date_window_of_days(7, oct31);
    EXPECT_TRUE(week.holds(oct31) && week.holds(oct31 - 6));
    EXPECT_FALSE(week.holds(oct31 - 7) || week.holds(oct31 + 1));
    const date_window none = date_window_of_days(7, std::nullopt);  // no dated call in the log
    EXPECT_TRUE(none.given());
    for (day_number d : {-100000, 0, oct1, 100000}) EXPECT_FALSE(none.holds(d));
}

TEST(DateWindow, CallDates) {
    EXPECT_EQ(call_date_text("Jo Bloggs (Anytown) called at 14:49:37 on 10-04-93 ok"), "10-04-93");
    EXPECT_EQ(call_date_text("x called at 14:49:37 on 10-0"), "10-0");
    EXPECT_EQ(call_date_text("x called at 14:49:37 on "), "");
    EXPECT_EQ(call_date_text(" called at 1 called at 14:49:37 on 10-04-93"), "14:49:37");  // from the first one
    EXPECT_EQ(call_date_text("x Called at 14:49:37 on 10-04-93"), std::nullopt);
    // A year of four digits read whole, where the record's 8 characters cut it.
    struct whole_case {
        const char* date;  // what follows " on " on the line
        const char* whole;
        const char* day;  // as format_day writes it; nullptr: no date
    };
    constexpr whole_case wholes[] = {
        {"10-04-1993", "10-04-1993", "10-04-1993"},    // the 8 read as 2019 before
        {"10/04/1993 ok", "10/04/1993", "10-04-1993"},
        {"1-04-1993", "1-04-1993", "01-04-1993"},       // the 8 end in 3 digits of the year
        {"1-4-1993", "1-4-1993", "01-04-1993"},         // all in the 8
        {"1-4-19931", "1-4-1993", "01-04-1993"},        // the 8 hold the year: nothing after counts
        {"10-04-93", "10-04-93", "10-04-1993"},
        {"10-04-93 (x)", "10-04-93", "10-04-1993"},
        {"10-04-19", "10-04-19", "10-04-2019"},         // the line ends: two digits
        {"10-04-19 93", "10-04-19", "10-04-2019"},
        {"10-04-199", "10-04-199", nullptr},
        {"10-04-19931", "10-04-1993", "10-04-1993"},    // no more than four
        {"10:04:1993", "10:04:19", nullptr},            // no separator of a date before the digits
        {"ab-cd-1993", "ab-cd-1993", nullptr},
    };
    for (const whole_case& c : wholes) {
        SCOPED_TRACE(c.date);
        const std::string line = std::string("Jo called at 14:49:37 on ") + c.date;
        ASSERT_EQ(call_date_text(line), c.whole);
        const std::optional<day_number> day = parse_day(*call_date_text(line));
        ASSERT_EQ(day.has_value(), c.day != nullptr);
        if (day) {
            EXPECT_EQ(format_day(*day), c.day);
        }
        // From the record's 8 characters and the 2 it keeps after them, the same.
        const std::string_view after = std::string_view(c.date).substr(0, 10);
        EXPECT_EQ(whole_call_date(after.substr(0, 8), after.size() > 8 ? after.substr(8) : ""), c.whole);
    }
    EXPECT_TRUE(begins_call("xx CALLER # 15010"));
    EXPECT_FALSE(begins_call("Caller # 15010"));
}

// The filter over a script of lines, with a stand-in for the classifier: every counted
// line adds 1 to uploads, and a dated line sets last_date.
TEST(DateWindow, CallsCountWithAllTheirLinesOrNotAtAll) {
    struct line {
        std::string text;
        const char* date;  // the date a " called at " line gives; nullptr for other lines
    };
    auto called = [](const char* date) { return std::string("A B called at 12:00:00 on ") + date; };
    const std::vector<line> log = {
        {"before the first call " + called("10-02-93"), nullptr},  // never counts with a window
        {"CALLER # 1", nullptr}, {called("09-30-93"), "09-30-93"},  // outside
        {"x", nullptr},
        {"CALLER # 2", nullptr}, {called("10-01-93"), "10-01-93"},  // inside: 3 lines
        {"y", nullptr},
        {"CALLER # 3", nullptr}, {"z", nullptr},                    // no date
        {"CALLER # 4 " + called("10-31-93"), "10-31-93"},           // inside, dated on its first line
        {"CALLER # 5", nullptr}, {called("10-32-93"), "10-32-93"},  // no real date
        {"CALLER # 6", nullptr}, {called("11-01-93"), "11-01-93"},  // outside
        {called("10-15-93"), "10-15-93"},                           // a second date does not count
    };
    date_window w;
    w.since = parse_day("10-01-93");
    w.until = parse_day("10-31-93");
    call_stats stats;
    call_filter filter;
    start_call_filter(filter, w, stats);
    int counted = 0;
    for (const line& l : log) {
        bump(stats.line_number);
        if (!filter_line(filter, stats, l.text).counts) continue;
        ++counted;
        bump(stats.counts[counter::uploads]);
        if (l.date != nullptr) stats.last_date.assign(l.date);
    }
    stats.log_length = 1234;
    EXPECT_TRUE(finish_call_filter(filter, stats).put_back);  // the last call is outside: its first line goes
    EXPECT_EQ(stats.counts[counter::uploads], 4);   // calls 2 and 4
    EXPECT_EQ(stats.last_date.view(), "10-31-93");  // the last call kept
    EXPECT_EQ(stats.line_number, 1 + static_cast<std::int32_t>(log.size()));  // bookkeeping goes on
    EXPECT_EQ(stats.log_length, 1234);
    // Calls 1, 5 and 6 are counted up to their date line only, the lines before the first call not at all.
    EXPECT_EQ(counted, 1 + 3 + 2 + 1 + 1 + 1);
}

// A call's first " called at " line dates it for good: a later one, inside the window or
// out of it, neither drops a call already in nor takes one in that is out. Counted by the
// record's own rules, the filter before each line as the read loop has it.
TEST(DateWindow, OnlyTheFirstCalledAtLineDatesACall) {
    struct example {
        const char* what;
        const char* log;
        int callers, downloads;  // of the record, October 1993 the window
    } examples[] = {
        {"in, then a date out of the window",
         "CALLER #1\nANN called at 10:00:00 on 10-01-93\nANN called at 10:30:00 on 11-05-93\n"
         "CALLER #2\nBEN called at 10:00:00 on 10-02-93\nDownloaded X.ZIP\n",
         2, 1},
        {"out, then a date in the window",
         "CALLER #1\nANN called at 10:00:00 on 09-30-93\nANN called at 10:30:00 on 10-05-93\n"
         "CALLER #2\nBEN called at 10:00:00 on 10-02-93\nDownloaded X.ZIP\n",
         1, 1},
        {"in, then a date that is no date",
         "CALLER #1\nANN called at 10:00:00 on 10-01-93\nDownloaded Y.ZIP\nANN called at 10:30:00 on 13-45-93\n"
         "CALLER #2\nBEN called at 10:00:00 on 10-02-93\n",
         2, 1},
    };
    date_window w;
    w.since = parse_day("10-01-93");
    w.until = parse_day("10-31-93");
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        call_stats stats;
        call_filter filter;
        start_call_filter(filter, w, stats);
        std::istringstream in(e.log);
        for (std::string line; std::getline(in, line);) {
            bump(stats.line_number);
            if (filter_line(filter, stats, line).counts) count_line(stats, line);
        }
        finish_call_filter(filter, stats);
        EXPECT_EQ(stats.counts[counter::callers], e.callers);
        EXPECT_EQ(stats.counts[counter::downloads], e.downloads);
    }
}

}  // namespace
}  // namespace talvor
