// The heat map reads without its colours: every cell holds its count, the shades step
// with the counts.
#include "display/heat_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace talvor {
namespace {

// Every cell holds its count as text, under its row's and its column's heading, and a
// larger count never has a shade nearer the page's (h0 for 0, h4 for the largest).
TEST(HeatTable, WritesEveryCountInItsShade) {
    const std::vector<std::vector<std::uint32_t>> values = {{0, 1, 2, 3}, {5, 8, 13, 40}};
    const std::string table = heat_table("Weekday <&>", {"a", "b"}, {"0", "1", "2", "3"}, values);
    EXPECT_NE(table.find("<th class=\"text\" scope=\"col\">Weekday &lt;&amp;&gt;</th><th scope=\"col\">0</th>"),
              std::string::npos);
    std::vector<std::pair<std::uint32_t, int>> shades;
    for (std::size_t r = 0; r < values.size(); ++r) {
        const std::string name = r == 0 ? "a" : "b";
        const std::size_t at = table.find("<th class=\"text\" scope=\"row\">" + name + "</th>");
        ASSERT_NE(at, std::string::npos);
        const std::string row = table.substr(at, table.find("</tr>", at) - at);
        const std::regex cell("<td class=\"h([0-4])\">(\\d+)</td>");
        std::size_t c = 0;
        for (auto m = std::sregex_iterator(row.begin(), row.end(), cell); m != std::sregex_iterator(); ++m, ++c) {
            ASSERT_LT(c, values[r].size());
            EXPECT_EQ((*m)[2].str(), std::to_string(values[r][c]));
            shades.emplace_back(values[r][c], std::stoi((*m)[1].str()));
        }
        EXPECT_EQ(c, values[r].size());
    }
    std::sort(shades.begin(), shades.end());
    EXPECT_EQ(shades.front().second, 0);
    EXPECT_EQ(shades.back().second, 4);
    for (std::size_t k = 1; k < shades.size(); ++k) EXPECT_LE(shades[k - 1].second, shades[k].second) << shades[k].first;
    // The smallest count above 0 is shaded, not left as the page.
    EXPECT_EQ(shades[1].second, 1);
}

}  // namespace
}  // namespace talvor
