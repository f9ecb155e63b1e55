// The report's days gathered into longer periods (ISO weeks, calendar months, years), and
// the grain the page charts them at, picked from the length of the period it covers: a
// chart of some fifty to a hundred bars whatever the span, and a page whose size does not
// grow with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "record/report_series.h"

namespace talvor {

enum class report_grain { day, week, month, year };

// The grain of a period of `days` days: days up to 92 (three months), ISO weeks up to
// 731 (two years), months up to 3653 (a decade), years beyond.
report_grain grain_of_span(std::int64_t days);
// That of the days the report covers (days when there are none).
report_grain grain_of(const report_series& s);

// The calendar year of `day`.
int year_of(report_day day);

// The first day of the period of grain `g` that holds `day` (weeks begin on Monday), and
// the first day of the one after it.
report_day period_start(report_grain g, report_day day);
report_day next_period_start(report_grain g, report_day day);

// The name of the period of grain `g` that holds `day`: "1993-10-04", "1993-W40" (the ISO
// week date: the year is that of the week's Thursday, so that Monday 1996-12-30 is in
// "1997-W01"), "1993-10", "1993".
std::string period_name(report_grain g, report_day day);

// One period of the report: its days within those the report covers (the first and last
// period may be cut short by the report's first and last day), what the calls of those
// days did, summed, and how many distinct callers called on any of them.
struct period_view {
    report_day first, last;
    day_row row;
    std::uint32_t callers;
};
// Every period of grain `g` from the one of the report's first day to the one of its
// last, in date order, each of them a row (zeros where no call came).
std::vector<period_view> every_period(const report_series& s, report_grain g);

}  // namespace talvor
