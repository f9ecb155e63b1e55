// Pieces that both display files share: rules, rates and per-day averages.
#pragma once

#include <cstdint>

#include "display/output_file.h"
#include "record/call_stats.h"

namespace talvor {

// `columns` times the rule character (code page 437 byte 196).
void file_rule(output_file& file, int columns);

// A rate class as "%lu/%lu": its average, then its largest sample.
void file_rates(output_file& file, const rate_class& rates);

// count / day_span, truncated like signed 32-bit division. The span is at least 1 by the
// time the files are written; a span of 0 counts as 1, and the one quotient that does
// not fit (the most negative count over -1) wraps instead of trapping.
std::int32_t per_day(std::int32_t count, std::int32_t day_span);

}  // namespace talvor
