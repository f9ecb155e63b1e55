/*
 * Turns a total into a daily figure, settling the two undefined divisions before the real one.
 */
#include "display/display_text.h"

#include <limits>

namespace talvor {

std::int32_t per_day(std::int32_t count, std::int32_t day_span) {
    if (day_span == 0) return count;
    if (day_span == -1 && count == std::numeric_limits<std::int32_t>::min()) return count;
    return count / day_span;
}

}  // namespace talvor
