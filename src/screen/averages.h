// The three per-day averages of row 13: calls, downloads and doors run over the day span.
#pragma once

#include "analysis/day_span.h"
#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// Paints the three averages over the settled `day_span` (settle_day_span) with "%-4d".
void show_daily_averages(console& con, const call_stats& stats);

}  // namespace talvor
