/*
 * Splits the days a report covers into calendar periods and sums the report over each. From a
 * single day, the period functions find where its period begins, where the next begins and what it
 * is called. every_period steps with next_period_start, cuts the outer periods to the covered
 * days, then fills them from the day rows and the callers' days.
 */
#include "display/report_grains.h"

#include <algorithm>
#include <cstdio>

#include "analysis/date_window.h"
#include "analysis/report_adding.h"
#include "display/report_views.h"

namespace talvor {

namespace {

report_day first_of_year(int year) { return *calendar_day(year, 1, 1); }

}  // namespace

int year_of(report_day day) {
    const std::int32_t month = month_index(day);
    // Integer division rounds towards zero, so a negative index is shifted by 11 to round down: -1
    // gives -12 / 12 = -1, where -1 / 12 would give 0.
    return month >= 0 ? month / 12 : (month - 11) / 12;
}

report_grain grain_of_span(std::int64_t days) {
    if (days <= 92) return report_grain::day;
    if (days <= 731) return report_grain::week;
    if (days <= 3653) return report_grain::month;
    return report_grain::year;
}

report_grain grain_of(const report_series& s) {
    const auto covered = days_covered(s);
    // Both ends are covered days, hence the 1 added: a report of one day spans 1, not 0.
    return covered ? grain_of_span(std::int64_t{covered->second} - covered->first + 1) : report_grain::day;
}

report_day period_start(report_grain g, report_day day) {
    switch (g) {
        case report_grain::day: return day;
        case report_grain::week: return day - weekday_of(day);
        case report_grain::month: return month_of(day).first;
        case report_grain::year: return first_of_year(year_of(day));
    }
    return day;
}

report_day next_period_start(report_grain g, report_day day) {
    switch (g) {
        case report_grain::day: return day + 1;
        case report_grain::week: return day - weekday_of(day) + 7;
        case report_grain::month: return month_of(day).second + 1;
        case report_grain::year: return first_of_year(year_of(day) + 1);
    }
    return day + 1;
}

std::string period_name(report_grain g, report_day day) {
    switch (g) {
        case report_grain::day: return iso_day(day);
        case report_grain::week: {
            // The week's Monday plus 3. For 1993-10-04 it is 1993-10-07, 279 days after 1 January,
            // and 279 / 7 + 1 = 40.
            const report_day thursday = day - weekday_of(day) + 3;
            const int year = year_of(thursday);
            char text[32];
            std::snprintf(text, sizeof text, "%04d-W%02d", year, (thursday - first_of_year(year)) / 7 + 1);
            return text;
        }
        case report_grain::month: return iso_month(month_index(day));
        case report_grain::year: {
            char text[16];
            std::snprintf(text, sizeof text, "%04d", year_of(day));
            return text;
        }
    }
    return {};
}

std::vector<period_view> every_period(const report_series& s, report_grain g) {
    std::vector<period_view> periods;
    const auto covered = days_covered(s);
    if (!covered) return periods;
    const auto [first, last] = *covered;
    // The first step goes from the report's first day to a calendar border, the later ones from
    // border to border. The test follows the push, so a report of one day still gets its period.
    for (report_day at = first;;) {
        const report_day next = next_period_start(g, at);
        periods.push_back({at, std::min(next - 1, last), {}, 0});
        if (next > last) break;
        at = next;
    }
    // The period of each day, by its distance from the first: a caller's many days are
    // then each a look-up, and counting it once per period a comparison with the last.
    std::vector<std::uint32_t> period_of(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    for (std::size_t k = 0; k < periods.size(); ++k)
        std::fill(period_of.begin() + (periods[k].first - first), period_of.begin() + (periods[k].last - first + 1),
                  static_cast<std::uint32_t>(k));
    for (const auto& [day, row] : s.days) report_adding::add(periods[period_of[static_cast<std::size_t>(day - first)]].row, row);
    // A caller's days are days of its calls, within the first and the last (as every_day
    // has it), ascending: its periods ascend with them.
    for (const auto& [name, row] : s.callers) {
        // No period has this index, so a caller's first day is counted: days in periods 0, 0 and 2
        // add 1 to period 0 and 1 to period 2.
        std::uint32_t counted = ~std::uint32_t{0};
        for (const report_day day : row.days) {
            const std::uint32_t k = period_of[static_cast<std::size_t>(day - first)];
            periods[k].callers += k != counted ? 1 : 0;  // wraps modulo 2^32, as every count does
            counted = k;
        }
    }
    return periods;
}

}  // namespace talvor
