// The pieces the report's sections are built of: log text made safe for the page, table
// cells, heading rows, tables that scroll sideways where the screen is narrower, and the
// nodes a table by node shows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "display/report_views.h"
#include "display/text_views.h"
#include "record/report_series.h"

namespace talvor {

// Log text (code page 437) for the page: UTF-8, escaped.
inline std::string log_text(std::string_view cp437) {
    std::string out;
    append_html_text(out, cp437);
    return out;
}

inline std::string cell(std::uint64_t n) { return "<td>" + std::to_string(n) + "</td>"; }
inline std::string text_cell(std::string_view html) { return "<td class=\"text\">" + std::string(html) + "</td>"; }

// A heading row: the first column's text, the rest numbers.
inline std::string head_row(std::initializer_list<const char*> names) {
    std::string out = "<tr>";
    bool first = true;
    for (const char* name : names) {
        out += std::string(first ? "<th class=\"text\" scope=\"col\">" : "<th scope=\"col\">") + name + "</th>";
        first = false;
    }
    return out + "</tr>\n";
}

// A box that scrolls sideways where the screen is narrower than what it holds. Where that
// may happen on a phone (`may_scroll`), a note before it says so on narrow screens: the
// page itself never scrolls sideways.
inline std::string scroll_box(std::string_view inner, bool may_scroll) {
    std::string out = may_scroll ? "<p class=\"scrolls\">Wider than the screen: scroll it sideways.</p>\n" : "";
    return out + "<div class=\"wide\">" + std::string(inner) + "</div>\n";
}

// A table of four columns or more may be wider than a phone; a narrower one fits, its
// text cells wrapping where they must (class "fits"). A sortable one is sorted by
// the page's script when a heading is pressed (report_sort.h); its rows are in the page
// in their own order all the same.
inline std::string table(std::string_view head, std::string_view body, bool sortable = false) {
    std::size_t columns = 0;
    for (std::size_t at = head.find("<th"); at != std::string_view::npos; at = head.find("<th", at + 3)) ++columns;
    const char* open = sortable ? "<table class=\"sortable\">" : columns >= 4 ? "<table>" : "<table class=\"fits\">";
    return scroll_box(std::string(open) + "\n<thead>" + std::string(head) +
                          "</thead>\n<tbody>\n" + std::string(body) + "</tbody>\n</table>",
                      columns >= 4);
}
inline std::string sortable_table(std::string_view head, std::string_view body) { return table(head, body, true); }

// The nodes that took a call in the period, node 1 up, and last 0 (the calls on no node)
// where there were such calls: the columns of a table by node. A node without a call is
// left out of the page (the CSV files keep every node).
inline std::vector<int> nodes_in_use(const report_series& s) {
    std::vector<int> nodes;
    auto called = [&](int n) {
        const auto k = static_cast<std::size_t>(n);
        bool any = s.undated.node_calls[k] != 0 || s.before_calls.node_calls[k] != 0;
        for (const auto& [day, row] : s.days) any = any || row.node_calls[k] != 0;
        return any;
    };
    for (int n = 1; n <= node_count; ++n)
        if (called(n)) nodes.push_back(n);
    if (called(0)) nodes.push_back(0);
    return nodes;
}

inline std::string node_heading(int n) { return n == 0 ? "No node" : "Node " + std::to_string(n); }

inline std::string when(const call_moment& m) {
    const std::string iso = iso_moment(m);
    return !iso.empty() ? iso.substr(0, 10) + " " + iso.substr(11) : log_text(m.date.view()) + " " + log_text(m.time.view());
}

// The sum of a day counter over the days, the calls without a real date and the lines
// before the first call.
inline std::uint64_t total_of(const report_series& s, std::uint32_t day_row::*field) {
    std::uint64_t total = 0;
    for (const auto& [day, row] : s.days) total += row.*field;
    return total + s.undated.*field + s.before_calls.*field;
}

}  // namespace talvor
