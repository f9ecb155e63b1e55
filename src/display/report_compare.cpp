#include "display/report_sections.h"

#include <vector>

#include "analysis/date_window.h"
#include "display/report_grains.h"
#include "display/report_html.h"

namespace talvor {

// The last month of the period beside the month before it and the same month a year
// before, where the period holds them whole: what a store of the board's history (or a
// long log) tells that one month's log cannot. The last month holds only the days covered.
std::string months_compared_section(const report_series& s) {
    if (s.days.empty()) return {};
    const std::vector<period_view> months = every_period(s, report_grain::month);
    auto whole = [&](std::size_t back) {
        if (months.size() <= back) return false;
        const period_view& p = months[months.size() - 1 - back];
        return p.first == period_start(report_grain::month, p.first) &&
               p.last == next_period_start(report_grain::month, p.first) - 1;
    };
    if (!whole(1)) return {};
    const period_view& last = months.back();
    std::string body;
    auto row_of = [&](const char* what, const period_view& p) {
        body += "<tr>" + text_cell(std::string(what) + " (" + period_name(report_grain::month, p.first) + ")") +
                cell(p.row.calls) + cell(p.callers) + cell(p.row.new_users) + cell(p.row.downloads) +
                cell(p.row.minutes) + "</tr>\n";
    };
    row_of("This month", last);
    row_of("The month before", months[months.size() - 2]);
    if (whole(12)) row_of("A year before", months[months.size() - 13]);
    std::string out = "<section>\n<h2 id=\"compared\">This month beside the others</h2>\n";
    if (last.last < next_period_start(report_grain::month, last.first) - 1)
        out += "<p class=\"note\">This month up to " + iso_day(last.last) + ", the last day covered.</p>\n";
    out += table(head_row({"Month", "Calls", "Callers", "New users", "Downloads", "Minutes"}), body);
    return out + "</section>\n";
}

}  // namespace talvor
