/*
 * Builds four sections of the report page as HTML strings: minutes used, how calls ended, bytes
 * transferred and how busy the nodes were. Each function reads the series without changing it,
 * collects its rows or grid first, then puts headings and table markup around them and returns a
 * closed section element. They keep no state between calls, so the caller is free to choose their
 * order. The small helpers above them settle how a node, a ratio and a byte count read.
 */
#include "display/report_sections.h"

#include <vector>

#include "display/heat_table.h"
#include "display/report_glance.h"
#include "display/report_html.h"
#include "display/report_views.h"
#include "display/svg_chart.h"

namespace talvor {

namespace {

// Node 0 holds the calls without a node line, hence the words instead of a number; the table by
// node and the columns of the hour grids both take their names from here.
std::string node_name(std::size_t node) { return node == 0 ? "No node" : "Node " + std::to_string(node); }

// A ratio with one decimal; an empty cell where there is nothing to divide by.
std::string ratio_cell(std::uint64_t n, std::uint64_t by) {
    // The zero test has to come before the division. 7 minutes in 2 calls give "3.5"; no calls
    // leave a blank cell, which keeps the row's column count right.
    return by == 0 ? "<td></td>" : "<td>" + decimal(static_cast<double>(n) / static_cast<double>(by), 1) + "</td>";
}

// A count of bytes as the page shows it: the bytes, and in megabytes beside them.
std::string bytes_text(std::uint64_t bytes) {
    // A megabyte here is 1024 * 1024 bytes, so 1572864 bytes read "1572864 bytes (1.5 MB)".
    return std::to_string(bytes) + " bytes (" + decimal(static_cast<double>(bytes) / (1024.0 * 1024.0), 1) + " MB)";
}

}  // namespace

std::string minutes_section(const report_series& s) {
    const report_glance g = glance_of(s);
    std::string out = "<section>\n<h2 id=\"minutes\">Minutes used</h2>\n<p>" + std::to_string(g.minutes) +
                      " minutes in " + std::to_string(g.calls) + " calls, as their \"Minutes used\" lines say";
    // The average is left out when there are no calls, as it would divide by zero; the sentence
    // still gets its full stop below.
    if (g.calls > 0)
        out += " (" + decimal(static_cast<double>(g.minutes) / static_cast<double>(g.calls), 1) + " a call)";
    out += ".</p>\n";
    std::string nodes;
    // Either figure alone keeps a node in the table: one with minutes but no calls is listed, with
    // its ratio cell empty.
    for (const node_view& n : node_totals(s))
        if (n.calls != 0 || n.minutes != 0)
            nodes += "<tr>" + text_cell(node_name(n.node)) + cell(n.calls) + cell(n.minutes) +
                     ratio_cell(n.minutes, n.calls) + "</tr>\n";
    out += "<h3>By node</h3>\n" +
           (nodes.empty() ? std::string("<p>No call.</p>\n")
                          : table(head_row({"Node", "Calls", "Minutes", "Minutes per call"}), nodes));
    std::string callers;
    for (const auto* caller : top_minutes(s, top_list_size))
        callers += "<tr>" + text_cell(log_text(caller->first)) + cell(caller->second.minutes) +
                   cell(caller->second.calls) + "</tr>\n";
    // The heading gives the limit of the list, not its length: with five callers it still says the
    // full number.
    out += "<h3>The " + std::to_string(top_list_size) + " callers with the most minutes</h3>\n" +
           (callers.empty() ? std::string("<p>None.</p>\n") : table(head_row({"Name", "Minutes", "Calls"}), callers));
    return out + "</section>\n";
}

std::string endings_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"endings\">How calls ended</h2>\n"
                      "<p class=\"note\">By the last line of each call that names an ending.</p>\n";
    // The share of an ending is taken of the sum of these totals, not of a call count kept
    // elsewhere, so the shares add up to 100% but for rounding.
    const std::array<std::uint64_t, ending_count> totals = ending_totals(s);
    std::uint64_t calls = 0;
    for (const std::uint64_t n : totals) calls += n;
    std::vector<chart_bar> bars;
    std::string body;
    for (std::size_t e = 1; e <= ending_count; ++e) {  // the endings first, then the calls without one
        // The remainder turns the last step into index 0: with five endings the order would be 1,
        // 2, 3, 4, 0. Index 0 is the calls without an ending.
        const std::size_t k = e % ending_count;
        const std::uint64_t n = totals[k];
        bars.push_back({ending_names[k].label, static_cast<std::uint32_t>(n),
                        std::string(ending_names[k].words) + ": " + std::to_string(n)});
        // Without calls the share stays blank, since 100.0 * 0 / 0 has no value to print.
        body += "<tr>" + text_cell(ending_names[k].words) + cell(n) +
                (calls == 0 ? std::string("<td></td>") : "<td>" + decimal(100.0 * n / calls, 1) + "%</td>") + "</tr>\n";
    }
    out += svg_row_chart("Calls by how they ended", bars);
    out += table(head_row({"Ending", "Calls", "Share"}), body);
    return out + "</section>\n";
}

std::string bytes_section(const report_series& s) {
    const byte_totals b = bytes_moved(s);
    std::string out = "<section>\n<h2 id=\"bytes\">Bytes transferred</h2>\n"
                      "<p class=\"note\">As the transfer lines give them (an aborted transfer: what it moved).</p>\n";
    // Both directions get a row even when nothing was moved, so a zero is stated and not left to
    // be guessed.
    std::string body = "<tr>" + text_cell("Downloaded") + text_cell(bytes_text(b.downloads)) + "</tr>\n" + "<tr>" +
                       text_cell("Uploaded") + text_cell(bytes_text(b.uploads)) + "</tr>\n";
    out += table(head_row({"Direction", "Bytes"}), body);
    return out + "</section>\n";
}

std::string nodes_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"nodes\">How busy each node was</h2>\n"
                      "<p class=\"note\">The calls with a real time of day by the hour they began, and their minutes; "
                      "only the nodes that had a call.</p>\n";
    // Turned, a row an hour and a column a node, so that the grid is as narrow as the nodes
    // are few: eight nodes and the calls without one still fit a desktop and the paper.
    std::vector<std::size_t> nodes;
    for (std::size_t n = 1; n <= node_count + 1; ++n) {  // node 0, the calls without a node line, last
        // With eight nodes n runs from 1 to 9, and 9 % 9 is 0, which puts the calls without a node
        // line in the last column.
        const std::size_t node = n % (node_count + 1);
        bool any = false;
        // One hour with a call is enough to keep the node; minutes are not looked at, so both
        // grids below have the same columns.
        for (const std::uint32_t k : s.node_hour_calls[node]) any = any || k != 0;
        if (any) nodes.push_back(node);
    }
    // This return closes the section itself, and spares the code below a grid without columns.
    if (nodes.empty()) return out + "<p>No call with a real time.</p>\n</section>\n";
    std::vector<std::string> rows, columns;
    // The outer index is the hour; the inner one is the position in `nodes`, not the node's
    // number. Columns and figures are pushed in that same order, which keeps each figure under its
    // heading.
    std::vector<std::vector<std::uint32_t>> calls(24), minutes(24);
    for (const std::size_t node : nodes) columns.push_back(node_name(node));
    for (std::size_t h = 0; h < 24; ++h) {
        // Five characters without a closing zero, 7 giving "07:00"; the length must therefore be
        // passed when the string is made.
        const char hour[] = {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10), ':', '0', '0'};
        rows.emplace_back(hour, sizeof hour);
        for (const std::size_t node : nodes) {
            // The series is indexed by node and then hour, so the grid is turned here by swapping
            // the two.
            calls[h].push_back(s.node_hour_calls[node][h]);
            minutes[h].push_back(s.node_hour_minutes[node][h]);
        }
    }
    out += "<h3>Calls by hour and node</h3>\n" + heat_table("Hour", rows, columns, calls);
    out += "<h3>Minutes by hour and node</h3>\n" + heat_table("Hour", rows, columns, minutes);
    return out + "</section>\n";
}

}  // namespace talvor
