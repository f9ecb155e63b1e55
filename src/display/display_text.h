// The per-day averages of the bulletin.
#pragma once

#include <cstdint>

namespace talvor {

// count / day_span, truncated like signed 32-bit division. The span is at least 1 by the
// time the files are written; a span of 0 counts as 1, and the one quotient that does
// not fit (the most negative count over -1) wraps instead of trapping.
std::int32_t per_day(std::int32_t count, std::int32_t day_span);

}  // namespace talvor
