// What the report says it covers and its figures at a glance: the window asked for in
// words, the first and last call, the cards' figures with their ties, and weekdays as
// calls per such day over periods that hold five of some weekdays and four of others.
#include "display/report_glance.h"

#include <gtest/gtest.h>

#include "analysis/date_window.h"

namespace talvor {
namespace {

report_day day(const char* iso) { return *parse_iso_day(iso); }

call_moment moment(const char* date, const char* time) {
    call_moment m;
    m.date.assign(date);
    m.time.assign(time);
    return m;
}

TEST(ReportGlance, TheWindowAskedForInWords) {
    struct window_case {
        const char* since;  // ISO, empty: not given
        const char* until;
        int days;
        const char* words;
    };
    const window_case cases[] = {
        {"1993-10-01", "1993-10-31", 0, "October 1993"},  // --month 1993-10, or both ends given so
        {"1996-02-01", "1996-02-29", 0, "February 1996"},
        {"1993-02-01", "1993-02-28", 0, "February 1993"},
        {"1993-01-01", "1993-12-31", 0, "1993"},
        {"1993-10-01", "1993-10-30", 0, "1993-10-01 to 1993-10-30"},
        {"1993-10-02", "1993-10-31", 0, "1993-10-02 to 1993-10-31"},
        {"1993-10-01", "1993-11-30", 0, "1993-10-01 to 1993-11-30"},  // two months
        {"1993-01-01", "1994-12-31", 0, "1993-01-01 to 1994-12-31"},  // two years
        {"1993-10-04", "1993-10-04", 0, "1993-10-04 to 1993-10-04"},
        {"1993-10-01", "", 0, "from 1993-10-01"},
        {"", "1993-10-31", 0, "up to 1993-10-31"},
        {"1993-10-02", "1993-10-31", 30, "the 30 days from 1993-10-02 to 1993-10-31"},
        {"1993-10-31", "1993-10-31", 1, "the 1 day from 1993-10-31 to 1993-10-31"},
        {"", "", 7, "the last 7 days of the log (no call has a date)"},
    };
    for (const window_case& c : cases) {
        SCOPED_TRACE(c.words);
        json_dates dates;
        dates.since_iso = c.since;
        dates.until_iso = c.until;
        dates.days = c.days;
        EXPECT_EQ(window_words(dates), c.words);
    }
    EXPECT_EQ(window_words(std::nullopt), "the whole log");
}

// October 1993 began on a Friday: five Fridays, Saturdays and Sundays, four of the rest.
TEST(ReportGlance, WeekdaysAreCallsPerSuchDayOfThePeriod) {
    report_series s;
    s.period_first = day("1993-10-01");
    s.period_last = day("1993-10-31");
    s.weekdays = {8, 4, 0, 6, 10, 5, 7};  // Monday first
    s.days[day("1993-10-04")].calls = 1;
    const std::array<weekday_view, 7> w = weekday_averages(s);
    const std::array<std::uint32_t, 7> days = {4, 4, 4, 4, 5, 5, 5};
    const std::array<double, 7> per_day = {2.0, 1.0, 0.0, 1.5, 2.0, 1.0, 1.4};
    for (std::size_t d = 0; d < 7; ++d) {
        SCOPED_TRACE(w[d].name);
        EXPECT_EQ(w[d].days, days[d]);
        EXPECT_EQ(w[d].calls, s.weekdays[d]);
        EXPECT_DOUBLE_EQ(w[d].per_day, per_day[d]);
    }
    EXPECT_STREQ(w[0].name, "Monday");
    // Every length of period from every first weekday: the days add up, and no weekday
    // has more than one day over another.
    for (int first = 0; first < 7; ++first)
        for (int length = 1; length <= 22; ++length) {
            report_series p;
            p.period_first = day("1993-10-04") + first;  // a Monday, then the days after it
            p.period_last = *p.period_first + length - 1;
            std::uint32_t total = 0, most = 0, least = 1000;
            for (const weekday_view& d : weekday_averages(p)) {
                total += d.days;
                most = std::max(most, d.days);
                least = std::min(least, d.days);
            }
            EXPECT_EQ(total, static_cast<std::uint32_t>(length));
            EXPECT_LE(most - least, 1u);
            EXPECT_EQ(weekday_averages(p)[static_cast<std::size_t>(first)].days, static_cast<std::uint32_t>(length + 6) / 7);
        }
    // No period: no days, no average.
    for (const weekday_view& d : weekday_averages(report_series{})) {
        EXPECT_EQ(d.days, 0u);
        EXPECT_EQ(d.per_day, 0.0);
    }
}

TEST(ReportGlance, TheCardsOverThePeriod) {
    report_series s;
    s.period_first = day("1993-10-01");  // a window's days: 10 of them, 3 with calls
    s.period_last = day("1993-10-10");
    s.days[day("1993-10-03")].calls = 4;
    s.days[day("1993-10-05")].calls = 6;
    s.days[day("1993-10-07")].calls = 6;  // as many as the 5th: the earlier is the busiest
    s.days[day("1993-10-05")].new_users = 2;
    s.days[day("1993-10-05")].minutes = 30;
    s.undated.calls = 4;  // no day: among the calls, not in the average
    s.undated.minutes = 5;
    s.before_calls.new_users = 1;
    s.hours[9] = 3;
    s.hours[14] = 7;
    s.hours[20] = 7;
    s.local_logons = 5;
    const report_glance g = glance_of(s);
    ASSERT_TRUE(g.period);
    EXPECT_EQ(g.period_days, 10u);
    EXPECT_EQ(g.calls, 20u);
    EXPECT_EQ(g.dated_calls, 16u);
    EXPECT_DOUBLE_EQ(g.calls_per_day, 1.6);
    ASSERT_TRUE(g.busiest_day);
    EXPECT_EQ(*g.busiest_day, day("1993-10-05"));
    EXPECT_EQ(g.busiest_day_calls, 6u);
    EXPECT_EQ(g.busiest_hour, 14);
    EXPECT_EQ(g.busiest_hour_calls, 7u);
    EXPECT_EQ(g.new_users, 3u);
    EXPECT_DOUBLE_EQ(g.local_share, 0.25);
    EXPECT_EQ(g.minutes, 35u);

    const report_glance none = glance_of(report_series{});
    EXPECT_FALSE(none.period);
    EXPECT_FALSE(none.busiest_day);
    EXPECT_EQ(none.busiest_hour, -1);
    EXPECT_EQ(none.calls_per_day, 0.0);
    EXPECT_EQ(none.local_share, 0.0);
}

// The first and the last call in log order, whatever their dates say; the callers with
// the most minutes, ties by name.
TEST(ReportGlance, FirstAndLastCallAndTheMostMinutes) {
    report_series s;
    caller_row& ann = s.callers["Ann"];
    ann.calls = 2;
    ann.first = moment("10-09-93", "10:00:00");
    ann.first_key = {100, 0};
    ann.last = moment("10-01-93", "09:00:00");  // dated earlier, logged later
    ann.last_key = {900, 1};
    ann.minutes = 30;
    caller_row& bob = s.callers["Bob"];
    bob.calls = 1;
    bob.first = bob.last = moment("10-05-93", "11:00:00");
    bob.first_key = bob.last_key = {50, 3};
    bob.minutes = 30;
    s.callers["Cy"].calls = 1;  // no minutes: not among the most
    s.callers["Cy"].first_key = s.callers["Cy"].last_key = {500, 0};
    const first_and_last calls = first_and_last_call(s);
    ASSERT_TRUE(calls.first && calls.last);
    EXPECT_EQ(calls.first->date.view(), "10-05-93");
    EXPECT_EQ(calls.last->date.view(), "10-01-93");
    std::vector<std::string> names;
    for (const auto* row : top_minutes(s, 0)) names.push_back(row->first);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(top_minutes(s, 1).size(), 1u);
    EXPECT_FALSE(first_and_last_call(report_series{}).first);
}

TEST(ReportGlance, DecimalsAfterAPoint) {
    EXPECT_EQ(decimal(13.5, 1), "13.5");
    EXPECT_EQ(decimal(26.38, 1), "26.4");
    EXPECT_EQ(decimal(2.0 / 3.0, 1), "0.7");
    EXPECT_EQ(decimal(0, 1), "0.0");
    EXPECT_EQ(decimal(1234.25, 2), "1234.25");
}

}  // namespace
}  // namespace talvor
