/*
 * Builds the report's sections on speeds, callers and files as HTML text. Each function starts a
 * string with its heading, appends a chart or tables made from the series, and returns the closed
 * section; the series is only read. Names from the log go through log_text and then text_cell on
 * their way into a table.
 */
#include "display/report_sections.h"

#include <vector>

#include "display/report_html.h"
#include "display/report_views.h"
#include "display/svg_chart.h"

namespace talvor {

std::string speeds_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"speeds\">Connect speeds</h2>\n";
    std::vector<chart_bar> bars;
    // The empty title leaves the tooltip to the chart, which joins label and value: a speed of
    // "2400" with 7 connects reads "2400 bps: 7".
    for (const speed_view& row : sorted_speeds(s)) bars.push_back({row.speed + " bps", row.connects, {}});
    bars.push_back({"local", s.local_logons, "local logons: " + std::to_string(s.local_logons)});
    out += svg_row_chart("Connects by speed", bars);
    return out + "</section>\n";
}

std::string callers_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"callers\">Callers</h2>\n<p>" + std::to_string(s.callers.size()) +
                      " distinct callers; the " + std::to_string(top_list_size) + " who called most:</p>\n";
    std::string body;
    for (const auto* caller : top_callers(s, top_list_size)) {
        const caller_row& r = caller->second;
        body += "<tr>" + text_cell(log_text(caller->first)) + cell(r.calls) + cell(r.days.size()) +
                text_cell(when(r.first)) + text_cell(when(r.last)) + text_cell(nodes_text(r.nodes, "no node")) + "</tr>\n";
    }
    out += sortable_table("<tr><th class=\"text\" scope=\"col\">Name</th><th scope=\"col\">Calls</th><th scope=\"col\">Days</th>"
                 "<th class=\"text\" scope=\"col\">First call</th><th class=\"text\" scope=\"col\">Last call</th>"
                 "<th class=\"text\" scope=\"col\">Nodes</th></tr>\n",
                 body);
    return out + "</section>\n";
}

std::string files_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"files\">Files</h2>\n<p>" + std::to_string(s.files.size()) +
                      " distinct files taken or brought.</p>\n";
    // Downloads come first, then uploads. The flag picks the ranking, the figure, the heading and
    // the column name, so these four must keep agreeing.
    for (const bool uploads : {false, true}) {
        std::string body;
        for (const auto* file : top_files(s, uploads, top_list_size))
            body += "<tr>" + text_cell(log_text(file->first)) +
                    cell(uploads ? file->second.uploads : file->second.downloads) + "</tr>\n";
        out += uploads ? "<h3>Most uploaded</h3>\n" : "<h3>Most downloaded</h3>\n";
        // A direction without files keeps its heading and says "None." in place of a table without
        // rows.
        out += body.empty() ? "<p>None.</p>\n"
                            : sortable_table(uploads ? head_row({"File", "Uploads"}) : head_row({"File", "Downloads"}), body);
    }
    return out + "</section>\n";
}

}  // namespace talvor
