/*
 * Derives the day span from the record's two dates; only a span of 0 is replaced, by 1.
 */
#include "analysis/day_span.h"

#include "analysis/calendar.h"

namespace talvor {

std::int32_t days_of_calls(const call_stats& stats) {
    return days_between(stats.first_date.view(), stats.last_date.view());
}

void settle_day_span(call_stats& stats) {
    stats.day_span = days_of_calls(stats);
    if (stats.day_span == 0) stats.day_span = 1;
}

}  // namespace talvor
