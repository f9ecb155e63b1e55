/*
 * Finds the largest count first, since every cell's shade depends on it, then builds the heading
 * and body rows as text for table().
 */
#include "display/heat_table.h"

#include <algorithm>

#include "display/report_html.h"

namespace talvor {

std::string heat_table(std::string_view corner, const std::vector<std::string>& rows,
                       const std::vector<std::string>& columns, const std::vector<std::vector<std::uint32_t>>& values) {
    std::uint32_t most = 0;
    for (const auto& r : values)
        for (const std::uint32_t v : r) most = std::max(most, v);
    std::string head = "<tr><th class=\"text\" scope=\"col\">" + xml_text(corner) + "</th>";
    for (const std::string& c : columns) head += "<th scope=\"col\">" + xml_text(c) + "</th>";
    head += "</tr>\n";
    std::string body;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        body += "<tr><th class=\"text\" scope=\"row\">" + xml_text(rows[r]) + "</th>";
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A row or cell absent from values reads as 0, so the grid keeps its full shape.
            const std::uint32_t v = r < values.size() && c < values[r].size() ? values[r][c] : 0;
            // Rounds up, so that even a count of 1 leaves h0: with most 10, 1 gives 13 / 10 = 1, 5
            // gives 29 / 10 = 2 and 10 gives 49 / 10 = 4.
            const std::uint64_t level = v == 0 ? 0 : (std::uint64_t{v} * 4 + most - 1) / std::max(most, 1u);
            body += "<td class=\"h" + std::to_string(std::min<std::uint64_t>(level, 4)) + "\">" + std::to_string(v) + "</td>";
        }
        body += "</tr>\n";
    }
    return table(head, body);
}

}  // namespace talvor
