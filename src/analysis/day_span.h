// The days a log covers and the per-day averages over them.
#pragma once

#include <cstdint>

#include "record/call_stats.h"

namespace talvor {

// The days from the first call's date to the latest's, while the log is read: 0 while
// they are one day (and while no call is dated).
std::int32_t days_of_calls(const call_stats& stats);

// Settles `day_span` once the counting is over, before the end of the run paints or
// writes anything from it: the days of the calls, 1 where they are 0, so that the
// averages of a log of one day (or of none) are the counts themselves.
void settle_day_span(call_stats& stats);

// The divisor of the per-day averages: the day span, 1 where it is 0.
inline std::int32_t averages_divisor(std::int32_t day_span) { return day_span == 0 ? 1 : day_span; }

// count / day_span, truncated like signed 32-bit division; a span of 0 divides by 1, and
// the one quotient that does not fit (the most negative count over -1) wraps. Row 13 of
// the screen, the bulletins and the JSON record all divide here.
inline std::int32_t per_day_average(std::int32_t count, std::int32_t day_span) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) / averages_divisor(day_span));
}

// The same quotient with its fraction (the JSON record's exact averages).
inline double exact_per_day_average(std::int32_t count, std::int32_t day_span) {
    return static_cast<double>(count) / averages_divisor(day_span);
}

}  // namespace talvor
