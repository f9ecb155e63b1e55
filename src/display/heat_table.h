// A grid of counts, rows by columns, as a table whose cells are shaded by their counts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

// A row per name of `rows` (its name the row's heading), a column per name of `columns`
// under the heading `corner`; each cell holds its count, shaded by the page's style sheet
// (class h0, the shade nearest the page, for 0; h1 to h4 in four steps up to the largest
// count), so that the grid reads in grey as in colour. A table rather than a chart: on a
// phone it scrolls sideways in its box, as the other wide tables do, its row names in view.
std::string heat_table(std::string_view corner, const std::vector<std::string>& rows,
                       const std::vector<std::string>& columns, const std::vector<std::vector<std::uint32_t>>& values);

}  // namespace talvor
