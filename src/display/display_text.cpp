#include "display/display_text.h"

#include <limits>
#include <string>

namespace talvor {

void file_rule(output_file& file, int columns) {
    file_write(file, std::string(static_cast<std::size_t>(columns), '\xC4'));
}

void file_rates(output_file& file, const rate_class& rates) {
    file_printf(file, "%lu/%lu", static_cast<unsigned long>(rates.average),
                static_cast<unsigned long>(rates.max));
}

std::int32_t per_day(std::int32_t count, std::int32_t day_span) {
    if (day_span == 0) return count;
    if (day_span == -1 && count == std::numeric_limits<std::int32_t>::min()) return count;
    return count / day_span;
}

}  // namespace talvor
