// The three per-day averages of row 13: calls, downloads and doors run over the day span.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// The divisor of the averages: the day span, 1 where that is 0.
inline std::int32_t averages_divisor(std::int32_t day_span) { return day_span == 0 ? 1 : day_span; }

// count / divisor, truncated; the one quotient that does not fit 32 bits (the most
// negative count over -1) wraps.
inline std::int32_t per_day_average(std::int32_t count, std::int32_t divisor) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(count) / divisor);
}

// Works out `day_span` from first_date and last_date, paints the three averages with
// "%-4d" and leaves day_span at least 1.
void show_daily_averages(console& con, call_stats& stats);

}  // namespace talvor
