// The last month beside the month before and the same month a year before: their
// figures, each from its own month's days; and no such section where the period holds
// no whole month before the last.
#include <gtest/gtest.h>

#include <string>

#include "analysis/date_window.h"
#include "display/report_sections.h"

namespace talvor {
namespace {

// One call a day from `from` to `to`, each day's downloads and minutes its month's number
// (January 1), so that a month's sums tell which days went into it.
report_series calls_from(const char* from, const char* to) {
    report_series s;
    for (report_day d = *parse_iso_day(from); d <= *parse_iso_day(to); ++d) {
        const int month = std::stoi(iso_day(d).substr(5, 2));
        day_row& row = s.days[d];
        row.calls = 1;
        row.downloads = static_cast<std::uint32_t>(month);
        row.minutes = static_cast<std::uint32_t>(10 * month);
        row.new_users = iso_day(d).substr(8) == "01";
        s.callers["ANN"].days.push_back(d);
    }
    return s;
}

TEST(MonthsCompared, TheLastMonthBesideTheMonthBeforeAndAYearBefore) {
    const std::string page = months_compared_section(calls_from("1993-03-01", "1994-03-10"));
    // Month, calls, callers, new users, downloads, minutes.
    EXPECT_NE(page.find("This month (1994-03)</td><td>10</td><td>1</td><td>1</td><td>30</td><td>300</td>"),
              std::string::npos) << page;
    EXPECT_NE(page.find("The month before (1994-02)</td><td>28</td><td>1</td><td>1</td><td>56</td><td>560</td>"),
              std::string::npos) << page;
    EXPECT_NE(page.find("A year before (1993-03)</td><td>31</td><td>1</td><td>1</td><td>93</td><td>930</td>"),
              std::string::npos) << page;
    EXPECT_NE(page.find("This month up to 1994-03-10"), std::string::npos);
}

TEST(MonthsCompared, OnlyWholeMonthsAreSetBeside) {
    struct span_case {
        const char *from, *to;
        bool shown, year_before;
    } cases[] = {
        {"1993-10-04", "1993-11-03", false, false},  // October begins on the 4th
        {"1993-10-01", "1993-10-31", false, false},  // one month
        {"1993-10-01", "1993-11-03", true, false},
        {"1993-03-02", "1994-03-31", true, false},   // the March before begins on the 2nd
        {"1993-03-01", "1994-03-31", true, true},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        const std::string page = months_compared_section(calls_from(c.from, c.to));
        EXPECT_EQ(page.find("The month before") != std::string::npos, c.shown) << page;
        EXPECT_EQ(page.find("A year before") != std::string::npos, c.year_before);
    }
}

}  // namespace
}  // namespace talvor
