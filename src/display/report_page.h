// The board's report as one self-contained HTML5 page: the bulletin at the top as the
// --html page shows it, then the series as inline SVG charts and tables. Inline CSS,
// nothing fetched from elsewhere, one inline script that sorts tables (the page reads
// whole without it; its policy lets no other run); it scales to a phone and prints.
#pragma once

#include <string>

#include "display/json_record.h"
#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

std::string report_page(const call_stats& stats, const report_series& series, const run_facts& facts);

}  // namespace talvor
