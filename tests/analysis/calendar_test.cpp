// Calendar arithmetic: reading a date text, leap years, the day of the year and the
// days between two dates.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "analysis/calendar.h"

namespace talvor {
namespace {

TEST(parse_date, reads_month_day_and_year_separated_by_dash_or_slash) {
    struct date_case {
        const char* text;
        int month, day, year;
    };
    const date_case cases[] = {
        {"03-15-93", 3, 15, 1993},   {"03/15/93", 3, 15, 1993},  {"3/15-93", 3, 15, 1993},
        {"03-15-1994", 3, 15, 1994}, {"03-15", 3, 15, 0},        {"03-15-", 3, 15, 2000},
        {"03--93", 3, 0, 1993},      {"", 0, 0, 0},              {"-15-93", 0, 15, 1993},
        {" 3/ 7/ 0", 3, 7, 2000},    {"03-15-93-99", 3, 15, 1993}, {"12-31-99x", 12, 31, 1999},
        {"+3/4/5", 3, 4, 2005},      {"ab/cd/ef", 0, 0, 2000},   {"03", 3, 0, 0},
        {"12:00:00", 12, 0, 0},      {"03-15-99", 3, 15, 1999},  {"03-15-100", 3, 15, 100},
        // Two-digit years windowed: 00-68 in this century, 69-99 in the last; others as written
        // but for a negative year, which still has 1900 added.
        {"01-14-00", 1, 14, 2000},   {"12-31-68", 12, 31, 2068}, {"01-01-69", 1, 1, 1969},
        {"06-30-025", 6, 30, 2025},  {"1/1/65535", 1, 1, 1899},    {"1/1/2000", 1, 1, 2000},
        // Only the low 16 bits of a field, read as signed.
        {"70000-1-1", 4464, 1, 2001}, {"1-1-40000", 1, 1, -25536 + 1900}, {"1-1-65541", 1, 1, 2005},
    };
    for (const date_case& c : cases) {
        SCOPED_TRACE(c.text);
        const log_date d = parse_date(c.text);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.year, c.year);
        EXPECT_EQ(d.year_day, 0);
    }
}

TEST(is_leap_year, follows_the_gregorian_rule_for_every_year) {
    struct leap_case {
        std::int16_t year;
        int leap;
    };
    const leap_case cases[] = {{1992, 1}, {1993, 0}, {1900, 0}, {2000, 1}, {1996, 1}, {2100, 0},
                               {0, 1},    {-4, 1},   {-1, 0},   {-100, 0}, {-400, 1}, {32767, 0},
                               {-32768, 1}};
    for (const leap_case& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(is_leap_year(c.year), c.leap);
        EXPECT_EQ(days_in_year(c.year), 365 + c.leap);
    }
}

TEST(day_of_year, adds_the_day_to_the_days_before_the_month) {
    struct day_case {
        std::int16_t month, day, year;
        int year_day;
    };
    const day_case cases[] = {
        {1, 1, 1993, 1},     {3, 1, 1992, 61},   {3, 1, 1993, 60},   {12, 31, 1992, 366}, {12, 31, 1993, 365},
        {2, 29, 1993, 60},   {1, 0, 1993, 0},    {2, 40, 1993, 71},  {13, 5, 1993, 370},  {13, 0, 1992, 366},
        // A month outside 1 to 13 adds no days of its own.
        {0, 5, 1993, 5},     {14, 5, 1993, 5},   {-3, 9, 1992, 9},   {0, 0, 0, 0},
        // The sum is kept to 16 bits.
        {12, 32767, 1993, static_cast<std::int16_t>(334 + 32767)},
    };
    for (const day_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + "/" + std::to_string(c.year));
        log_date d{c.month, c.day, c.year, 0};
        day_of_year(d);
        EXPECT_EQ(d.year_day, c.year_day);
        EXPECT_EQ(d.month, c.month);
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.year, c.year);
    }
}

TEST(days_between, counts_from_the_earlier_to_the_later_in_either_order) {
    struct span_case {
        const char* first;
        const char* second;
        std::int32_t days;
    };
    const span_case cases[] = {
        {"01-01-93", "01-31-93", 30},  {"12-31-93", "01-01-94", 1},   {"12-31-92", "01-01-94", 366},
        {"02-28-92", "03-01-92", 2},   {"03-15-93", "03-15-93", 0},
        {"", "", 0},                   {"01-01-93", "01-01-95", 730},
        {"01-01-92", "01-01-1993", 366}, {"02-29-96", "02-28-97", 365},
        // Across the year 2000 with two-digit years (2000 is a leap year).
        {"02-28-00", "03-01-00", 2},   {"12-15-99", "01-14-00", 30},  {"01-01-96", "01-01-00", 1461},
        {"01-01-00", "12-31-99", 1},   {"01-01-98", "01-01-25", 9862}, {"12-31-68", "01-01-69", 36524},
        {"01-01-2000", "01-01-00", 0},
        // Longer than 32767 days: the true count.
        {"01-01-1900", "12-31-99", 36523}, {"01-01-1000", "01-01-2000", 365242},
        // Months outside 1 to 13: two equal dates still give 0.
        {"00-05-93", "00-05-93", 0},   {"14-05-93", "00-05-93", 0},   {"xx", "yy", 0},
    };
    for (const span_case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(days_between(c.first, c.second), c.days);
        EXPECT_EQ(days_between(c.second, c.first), c.days);
    }
}

// The days between two dates against the standard library's civil calendar, over years
// from 100 (texts below it are windowed) to the last a date can hold.
TEST(days_between, agrees_with_the_civil_calendar) {
    std::mt19937 rng(2024);
    for (int round = 0; round < 2000; ++round) {
        const int year_a = static_cast<int>(rng() % 65536) - 32768;
        const int year_b = round % 2 ? year_a + static_cast<int>(rng() % 900) : static_cast<int>(rng() % 65536) - 32768;
        if (year_b > 32767 || year_a < 100 || year_b < 100) continue;  // texts below 100 are windowed
        const int month_a = 1 + static_cast<int>(rng() % 12), month_b = 1 + static_cast<int>(rng() % 12);
        const int day_a = 1 + static_cast<int>(rng() % 28), day_b = 1 + static_cast<int>(rng() % 28);
        const std::string a = std::to_string(month_a) + "-" + std::to_string(day_a) + "-" + std::to_string(year_a);
        const std::string b = std::to_string(month_b) + "/" + std::to_string(day_b) + "/" + std::to_string(year_b);
        SCOPED_TRACE(a + " / " + b);
        using namespace std::chrono;
        const sys_days civil_a{year(year_a) / month(static_cast<unsigned>(month_a)) / day(static_cast<unsigned>(day_a))};
        const sys_days civil_b{year(year_b) / month(static_cast<unsigned>(month_b)) / day(static_cast<unsigned>(day_b))};
        const std::int64_t expected = std::abs((civil_b - civil_a).count());
        ASSERT_EQ(days_between(a, b), expected);
    }
}

}  // namespace
}  // namespace talvor
