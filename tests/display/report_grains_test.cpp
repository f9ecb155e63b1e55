// The report's grains: which one a span is charted at, where weeks, months and years
// begin and what they are called, and the periods' figures as sums of their days.
#include "display/report_grains.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "analysis/date_window.h"
#include "display/report_csv.h"
#include "display/report_sections.h"

namespace talvor {
namespace {

report_day day_of(const char* iso) { return *parse_iso_day(iso); }

TEST(ReportGrains, TheGrainOfASpan) {
    const std::pair<std::int64_t, report_grain> cases[] = {
        {1, report_grain::day},       {92, report_grain::day},      {93, report_grain::week},
        {731, report_grain::week},    {732, report_grain::month},   {3653, report_grain::month},
        {3654, report_grain::year},   {40000, report_grain::year},
    };
    for (const auto& [days, grain] : cases) EXPECT_EQ(grain_of_span(days), grain) << days;
    report_series s;
    EXPECT_EQ(grain_of(s), report_grain::day);  // no day at all
    s.days[day_of("1993-10-01")].calls = 1;
    s.days[day_of("1993-12-31")].calls = 1;  // 92 days, both counted
    EXPECT_EQ(grain_of(s), report_grain::day);
    s.period_last = day_of("1994-01-01");  // a window's last day counts as a day covered
    EXPECT_EQ(grain_of(s), report_grain::week);
}

// ISO weeks begin on Monday and take the year of their Thursday: the days of a week that
// crosses a year are all in the one week, named by the year that holds most of them.
TEST(ReportGrains, PeriodsBeginAndAreNamed) {
    struct period_case {
        const char* day;
        report_grain grain;
        const char* start;
        const char* next;
        const char* name;
    };
    const period_case cases[] = {
        {"1993-10-04", report_grain::day, "1993-10-04", "1993-10-05", "1993-10-04"},
        {"1993-10-04", report_grain::week, "1993-10-04", "1993-10-11", "1993-W40"},  // a Monday
        {"1993-10-10", report_grain::week, "1993-10-04", "1993-10-11", "1993-W40"},  // its Sunday
        {"1996-12-31", report_grain::week, "1996-12-30", "1997-01-06", "1997-W01"},
        {"1997-01-05", report_grain::week, "1996-12-30", "1997-01-06", "1997-W01"},
        {"2005-01-01", report_grain::week, "2004-12-27", "2005-01-03", "2004-W53"},
        {"2010-01-03", report_grain::week, "2009-12-28", "2010-01-04", "2009-W53"},
        {"1970-01-01", report_grain::week, "1969-12-29", "1970-01-05", "1970-W01"},  // day 0, a Thursday
        {"2000-02-29", report_grain::month, "2000-02-01", "2000-03-01", "2000-02"},
        {"1999-12-31", report_grain::month, "1999-12-01", "2000-01-01", "1999-12"},
        {"2068-07-04", report_grain::year, "2068-01-01", "2069-01-01", "2068"},
    };
    for (const period_case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.name);
        EXPECT_EQ(period_start(c.grain, day_of(c.day)), day_of(c.start));
        EXPECT_EQ(next_period_start(c.grain, day_of(c.day)), day_of(c.next));
        EXPECT_EQ(period_name(c.grain, day_of(c.day)), c.name);
    }
    // Every week of a span of years: seven days from Monday, numbered on from 1 each year.
    for (report_day day = day_of("1995-01-02"); day < day_of("2030-01-01"); day += 7) {
        const std::string name = period_name(report_grain::week, day), before = period_name(report_grain::week, day - 7);
        ASSERT_EQ(period_start(report_grain::week, day + 6), day) << name;
        const int week = std::stoi(name.substr(6)), previous = std::stoi(before.substr(6));
        if (week == 1) {
            EXPECT_TRUE(previous == 52 || previous == 53) << before;
            EXPECT_EQ(std::stoi(name.substr(0, 4)), std::stoi(before.substr(0, 4)) + 1) << name;
        } else {
            EXPECT_EQ(week, previous + 1) << name;
        }
    }
}

// A series of days from a Wednesday in December to the April after it, some days of
// zeros, and callers on days of one week and of two.
report_series span_of_months() {
    report_series s;
    for (report_day day = day_of("1993-12-29"); day <= day_of("1994-04-02"); ++day) {
        if (day % 5 == 0) continue;  // a day without a call
        day_row& r = s.days[day];
        r.calls = static_cast<std::uint32_t>(day % 7 + 1);
        r.downloads = static_cast<std::uint32_t>(day % 3);
        r.new_users = day % 11 == 0 ? 1 : 0;
        r.node_calls[static_cast<std::size_t>(day % 9)] = r.calls;
    }
    s.callers["Ann"].days = {day_of("1993-12-29"), day_of("1993-12-31"), day_of("1994-01-03"), day_of("1994-01-04")};
    s.callers["Bob"].days = {day_of("1994-01-02"), day_of("1994-04-02")};
    s.callers["Cy"].days = {};
    return s;
}

TEST(ReportGrains, PeriodsAreTheSumsOfTheirDays) {
    const report_series s = span_of_months();
    struct grain_case {
        report_grain grain;
        std::size_t periods;
        const char* first_ends;  // the first period's last day: the report's start cuts it short
        const char* last_begins;
    };
    const grain_case cases[] = {
        {report_grain::day, 95, "1993-12-29", "1994-04-02"},
        {report_grain::week, 14, "1994-01-02", "1994-03-28"},
        {report_grain::month, 5, "1993-12-31", "1994-04-01"},
        {report_grain::year, 2, "1993-12-31", "1994-01-01"},
    };
    for (const grain_case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.grain));
        const std::vector<period_view> periods = every_period(s, c.grain);
        ASSERT_EQ(periods.size(), c.periods);
        EXPECT_EQ(periods.front().first, day_of("1993-12-29"));
        EXPECT_EQ(periods.front().last, day_of(c.first_ends));
        EXPECT_EQ(periods.back().first, day_of(c.last_begins));
        EXPECT_EQ(periods.back().last, day_of("1994-04-02"));
        for (std::size_t k = 0; k < periods.size(); ++k) {
            const period_view& p = periods[k];
            if (k > 0) {
                EXPECT_EQ(p.first, periods[k - 1].last + 1);
                EXPECT_EQ(p.first, period_start(c.grain, p.first));
            }
            EXPECT_EQ(period_start(c.grain, p.last), period_start(c.grain, p.first));
            day_row want;
            for (auto at = s.days.lower_bound(p.first); at != s.days.end() && at->first <= p.last; ++at) {
                want.calls += at->second.calls;
                want.downloads += at->second.downloads;
                want.new_users += at->second.new_users;
                for (std::size_t n = 0; n < want.node_calls.size(); ++n) want.node_calls[n] += at->second.node_calls[n];
            }
            EXPECT_EQ(p.row, want) << iso_day(p.first);
        }
    }
    // Distinct callers: Ann's two days of 1993-W52 and two of 1994-W01 count once a week,
    // Bob's 1994-01-02 (a Sunday) is in 1993-W52 with her.
    const std::vector<period_view> weeks = every_period(s, report_grain::week);
    EXPECT_EQ(weeks[0].callers, 2u);
    EXPECT_EQ(weeks[1].callers, 1u);
    EXPECT_EQ(weeks.back().callers, 1u);
    std::uint32_t others = 0;
    for (std::size_t k = 2; k + 1 < weeks.size(); ++k) others += weeks[k].callers;
    EXPECT_EQ(others, 0u);
    const std::vector<period_view> months = every_period(s, report_grain::month);
    EXPECT_EQ(months[0].callers, 1u);  // Ann in December
    EXPECT_EQ(months[1].callers, 2u);  // both in January
    EXPECT_EQ(months[4].callers, 1u);
    EXPECT_TRUE(every_period(report_series{}, report_grain::week).empty());
}

// The rows of a CSV table split at their commas (no field here is quoted), after the
// period's two columns that begin every row.
std::vector<std::vector<std::string>> rows_of(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::istringstream fields_in(line);
        for (std::string field; std::getline(fields_in, field, ',');) fields.push_back(field);
        EXPECT_GE(fields.size(), 2u);
        if (rows.empty()) {
            EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 2),
                      (std::vector<std::string>{"period_start", "period_end"}));
        }
        fields.erase(fields.begin(), fields.begin() + 2);
        rows.push_back(fields);
    }
    return rows;
}

// weeks.csv and months.csv: each row the sum of the days.csv rows from its first to its
// last day, column by column (callers, distinct, apart), the periods one after another.
TEST(ReportGrains, WeeksAndMonthsFilesAddUpTheDaysFile) {
    const report_series s = span_of_months();
    const auto files_named = [](const char* leaf) {
        for (std::size_t k = 0; k < csv_table_files.size(); ++k)
            if (std::string_view(csv_table_files[k]) == leaf) return k;
        return csv_table_files.size();
    };
    const auto days = rows_of(report_csv_table(s, files_named("days.csv")).text);
    for (const char* leaf : {"weeks.csv", "months.csv"}) {
        SCOPED_TRACE(leaf);
        ASSERT_LT(files_named(leaf), csv_table_files.size());
        const auto periods = rows_of(report_csv_table(s, files_named(leaf)).text);
        ASSERT_GT(periods.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(periods[0].begin() + 1, periods[0].begin() + 3),
                  (std::vector<std::string>{"first_day", "last_day"}));
        // The columns after the period's days are days.csv's after its date.
        EXPECT_EQ(std::vector<std::string>(periods[0].begin() + 3, periods[0].end()),
                  std::vector<std::string>(days[0].begin() + 1, days[0].end()));
        std::size_t day = 1;
        for (std::size_t k = 1; k < periods.size(); ++k) {
            const auto& p = periods[k];
            EXPECT_EQ(p[1], days[day][0]) << p[0];  // each begins on the day after the one before ends
            std::vector<long> sums(days[0].size(), 0);
            for (; day < days.size() && days[day][0] <= p[2]; ++day)
                for (std::size_t c = 1; c < sums.size(); ++c) sums[c] += std::stol(days[day][c]);
            for (std::size_t c = 1; c < sums.size(); ++c)
                if (days[0][c] != "callers") {
                    EXPECT_EQ(std::stol(p[c + 2]), sums[c]) << p[0] << " " << days[0][c];
                }
        }
        EXPECT_EQ(day, days.size());
    }
}

// The page's table of the days while they are few (92, up to three months); past that a
// table by month whose rows are the months' sums, with the distinct callers of each month.
TEST(ReportGrains, ThePageTablesTheDaysOnlyWhileTheyAreFew) {
    for (const int days : {92, 93}) {
        SCOPED_TRACE(days);
        report_series s;
        for (int k = 0; k < days; ++k) s.days[day_of("1993-10-01") + k].calls = 2;
        s.callers["Ann"].days = {day_of("1993-10-01"), day_of("1993-10-31"), day_of("1993-11-01")};
        const std::string page = days_section(s);
        const std::regex day_row("<tr><td class=\"text\">1993-1[0-2]-[0-9]{2}</td><td>2</td>");
        const auto day_rows = std::distance(std::sregex_iterator(page.begin(), page.end(), day_row), std::sregex_iterator());
        if (days == 92) {
            EXPECT_EQ(day_rows, 92);
            EXPECT_NE(page.find("Calls per day"), std::string::npos);
        } else {
            EXPECT_EQ(day_rows, 0);
            EXPECT_NE(page.find("Calls per week"), std::string::npos);
            EXPECT_NE(page.find("<tr><td class=\"text\">1993-10</td><td>62</td><td>1</td>"), std::string::npos);
            EXPECT_NE(page.find("<tr><td class=\"text\">1993-11</td><td>60</td><td>1</td>"), std::string::npos);
            EXPECT_NE(page.find("<tr><td class=\"text\">1994-01</td><td>2</td><td>0</td>"), std::string::npos);
        }
    }
}

// The charts of the page at every grain: their labels carry the year wherever the span
// crosses one, name the period of the bar under them, stand apart and inside the chart.
TEST(ReportGrains, ChartLabelsCarryTheirYearAndStandApart) {
    struct span_case {
        const char* first;
        const char* last;
        const char* heading;
        const char* label;  // the form of every label
    };
    const span_case cases[] = {
        {"1993-10-01", "1993-10-30", "Calls per day", "[01][0-9]-[0-3][0-9]"},
        {"1993-11-15", "1994-01-20", "Calls per day", "199[34]-[01][0-9]-[0-3][0-9]"},
        {"1993-02-01", "1993-11-30", "Calls per week", "[01][0-9]-[0-3][0-9]"},
        {"1993-06-01", "1995-01-31", "Calls per week", "199[345]-[01][0-9]-[0-3][0-9]"},
        {"1990-01-01", "1996-12-31", "Calls per month", "199[0-6]-[01][0-9]"},
        {"1970-01-01", "2069-12-31", "Calls per year", "(19[7-9]|20[0-6])[0-9]"},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " to " + c.last);
        report_series s;
        for (report_day day = day_of(c.first); day <= day_of(c.last); ++day) s.days[day].calls = 1;
        const std::string page = days_section(s);
        const std::size_t chart = page.find(std::string(c.heading) + "</h3>");
        ASSERT_NE(chart, std::string::npos);
        const std::string svg = page.substr(chart, page.find("</svg>", chart) - chart);
        const std::regex label("<text x=\"([0-9.]+)\" y=\"[0-9.]+\" text-anchor=\"middle\">([^<]*)</text>");
        std::vector<std::pair<double, std::string>> labels;
        for (auto at = std::sregex_iterator(svg.begin(), svg.end(), label); at != std::sregex_iterator(); ++at)
            labels.emplace_back(std::stod((*at)[1].str()), (*at)[2].str());
        EXPECT_GE(labels.size(), 4u);
        double right = 0;  // of the label before
        for (const auto& [x, text] : labels) {
            EXPECT_TRUE(std::regex_match(text, std::regex(c.label))) << text;
            const double half = 0.65 * 11 * static_cast<double>(text.size()) / 2;
            EXPECT_GE(x - half, right) << text;
            EXPECT_LE(x + half, 720) << text;
            right = x + half + 6;
        }
    }
}

}  // namespace
}  // namespace talvor
