// The settled day span of a record and the per-day averages over it.
#include "analysis/day_span.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace talvor {
namespace {

TEST(day_span, is_settled_from_the_dates_and_never_left_at_zero) {
    const struct {
        const char* first;
        const char* last;
        std::int32_t counting;  // while the log is read
        std::int32_t settled;
    } cases[] = {
        {"03-01-93", "03-08-93", 7, 7},
        {"03-08-93", "03-01-93", 7, 7},      // the later date first
        {"03-01-93", "03-01-93", 0, 1},      // one day: its averages are the counts
        {"", "", 0, 1},                      // no dated call
        {"12-31-92", "01-01-94", 366, 366},  // across a leap year
        {"12-40-93", "01-01-94", -8, -8},    // a span that comes out negative keeps its sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.last);
        call_stats stats;
        stats.first_date.assign(c.first);
        stats.last_date.assign(c.last);
        stats.day_span = 12345;  // whatever the counting left
        EXPECT_EQ(days_of_calls(stats), c.counting);
        settle_day_span(stats);
        EXPECT_EQ(stats.day_span, c.settled);
        settle_day_span(stats);
        EXPECT_EQ(stats.day_span, c.settled) << "settled twice";
    }
}

TEST(per_day_average, divides_like_signed_32_bit_numbers) {
    const struct {
        std::int32_t count;
        std::int32_t span;
        std::int32_t average;
    } cases[] = {
        {45, 7, 6},     {6, 7, 0},          {45, 1, 45},
        {45, 0, 45},  // a span not yet settled divides by 1
        {-45, 7, -6},   {16, -8, -2},       {-17, 8, -2},  // truncated toward zero
        {INT_MAX, 1, INT_MAX},              {INT_MIN, 1, INT_MIN},
        {INT_MIN, -1, INT_MIN},  // the one quotient beyond 32 bits wraps
        {INT_MAX, -1, -INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(per_day_average(c.count, c.span), c.average) << c.count << " / " << c.span;
}

}  // namespace
}  // namespace talvor
