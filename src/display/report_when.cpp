#include "display/report_sections.h"

#include <vector>

#include "analysis/date_window.h"
#include "display/report_glance.h"
#include "display/heat_table.h"
#include "display/report_html.h"
#include "display/report_views.h"
#include "display/svg_chart.h"

namespace talvor {

std::string days_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"days\">Day by day</h2>\n";
    if (s.days.empty()) return out + "<p>No call with a real date.</p>\n</section>\n";
    std::vector<chart_bar> calls, transfers;
    const std::vector<day_view> days = every_day(s);
    for (const day_view& day : days) {
        const std::string iso = iso_day(day.day);
        calls.push_back({iso.substr(5), day.row->calls, iso + ": " + std::to_string(day.row->calls) + " calls"});
        transfers.push_back(
            {iso.substr(5), day.row->downloads, iso + ": " + std::to_string(day.row->downloads) + " downloads"});
    }
    out += "<h3>Calls per day</h3>\n" + svg_bar_chart("Calls per day", calls);
    out += "<h3>Downloads per day</h3>\n" + svg_bar_chart("Downloads per day", transfers);
    std::string head = "<tr><th class=\"text\" scope=\"col\">Day</th><th scope=\"col\">Calls</th>"
                       "<th scope=\"col\">Callers</th><th scope=\"col\">New users</th><th scope=\"col\">Downloads</th>"
                       "<th scope=\"col\">Uploads</th><th scope=\"col\">Doors</th><th scope=\"col\">Messages</th>";
    const std::vector<int> nodes = nodes_in_use(s);
    for (const int n : nodes) head += "<th scope=\"col\">" + node_heading(n) + "</th>";
    head += "</tr>\n";
    std::string body;
    auto row_of = [&](std::string_view label, const day_row& r, std::uint32_t distinct, bool known) {
        body += "<tr>" + text_cell(label) + cell(r.calls) + (known ? cell(distinct) : std::string("<td></td>")) +
                cell(r.new_users) + cell(r.downloads) + cell(r.uploads) + cell(r.doors) + cell(r.messages);
        for (const int n : nodes) body += cell(r.node_calls[static_cast<std::size_t>(n)]);
        body += "</tr>\n";
    };
    for (const day_view& day : days) row_of(iso_day(day.day), *day.row, day.callers, true);
    if (s.undated.calls != 0 || !(s.undated == day_row{})) row_of("No real date", s.undated, 0, false);
    if (!(s.before_calls == day_row{})) row_of("Before the first call", s.before_calls, 0, false);
    out += "<h3>Every day</h3>\n" + sortable_table(head, body);
    return out + "</section>\n";
}

std::string hours_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"hours\">When the board is busy</h2>\n";
    std::vector<chart_bar> hours;
    for (std::size_t h = 0; h < 24; ++h) {
        std::string label(h < 10 ? "0" : "");
        label += std::to_string(h);
        hours.push_back({label, s.hours[h], label + ":00-" + label + ":59: " + std::to_string(s.hours[h]) + " calls"});
    }
    out += "<h3>Calls by hour of day</h3>\n" + svg_bar_chart("Calls by hour of day", hours);
    // A month has five of some weekdays and four of others: calls per such day, not the sum.
    std::string weekdays;
    for (const weekday_view& d : weekday_averages(s))
        weekdays += "<tr>" + text_cell(d.name) + cell(d.days) + cell(d.calls) + "<td>" + decimal(d.per_day, 1) +
                    "</td></tr>\n";
    out += "<h3>Calls per weekday</h3>\n" +
           table(head_row({"Weekday", "Days in the period", "Calls", "Calls per day"}), weekdays);
    std::vector<std::string> rows, columns;
    std::vector<std::vector<std::uint32_t>> values;
    for (std::size_t d = 0; d < 7; ++d) {
        rows.emplace_back(weekday_names[d]);
        values.emplace_back(s.week_hours[d].begin(), s.week_hours[d].end());
    }
    for (int h = 0; h < 24; ++h) columns.push_back(std::to_string(h));
    out += "<h3>Calls by weekday and hour (totals)</h3>\n" + heat_table("Weekday", rows, columns, values);
    return out + "</section>\n";
}

}  // namespace talvor
