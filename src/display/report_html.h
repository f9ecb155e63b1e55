// The pieces the report's sections are built of: log text made safe for the page, table
// cells, heading rows and tables that scroll sideways where the screen is narrower.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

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

inline std::string table(std::string_view head, std::string_view body) {
    return "<div class=\"wide\"><table>\n<thead>" + std::string(head) + "</thead>\n<tbody>\n" + std::string(body) +
           "</tbody>\n</table></div>\n";
}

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
