// The report page's sections, each a <section> of its own, in the order the page shows them.
#pragma once

#include <string>

#include "record/report_series.h"

namespace talvor {

// When: the days, and the hours and weekdays (report_when.cpp); the last month beside the
// month before and the same month a year before (report_compare.cpp).
std::string days_section(const report_series& s);
std::string months_compared_section(const report_series& s);
std::string hours_section(const report_series& s);
// Who: connect speeds, callers and files (report_who.cpp).
std::string speeds_section(const report_series& s);
std::string callers_section(const report_series& s);
std::string files_section(const report_series& s);
// What else: transfer rates, doors, and what no series could place (report_what.cpp).
std::string rates_section(const report_series& s);
std::string doors_section(const report_series& s);
std::string unattributed_section(const report_series& s);
// What else the log says: minutes used, how calls ended, bytes moved, the nodes by hour
// (report_usage.cpp).
std::string minutes_section(const report_series& s);
std::string endings_section(const report_series& s);
std::string bytes_section(const report_series& s);
std::string nodes_section(const report_series& s);

}  // namespace talvor
