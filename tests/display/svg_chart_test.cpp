// The charts' value axis: whole numbers, each once, each at the height of its value.
#include "display/svg_chart.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace talvor {
namespace {

// The axis of a bar chart as its labels (anchored at their end) and the rules beside
// them: each label's value and the height of its rule over the chart's foot, as a share
// of the top label's.
struct tick {
    std::uint64_t value;
    double y;  // of its rule
};
std::vector<tick> axis_of(const std::string& svg) {
    std::vector<tick> ticks;
    const std::regex rule_and_label(
        "<line x1=\"\\d+\" x2=\"\\d+\" y1=\"([0-9.]+)\"[^>]*/>\n<text [^>]*text-anchor=\"end\">(\\d+)</text>");
    for (auto at = std::sregex_iterator(svg.begin(), svg.end(), rule_and_label); at != std::sregex_iterator(); ++at)
        ticks.push_back({std::stoull((*at)[2].str()), std::stod((*at)[1].str())});
    return ticks;
}

TEST(SvgChart, AxisTicksAreWholeDistinctAndWhereTheyBelong) {
    struct axis_case {
        std::vector<std::uint32_t> values;
        std::vector<std::uint64_t> ticks;
    };
    const axis_case cases[] = {
        {{}, {0, 1}},           // no bar at all
        {{0, 0}, {0, 1}},       // an empty day
        {{1}, {0, 1}},          // was 0, 0, 1
        {{0, 1, 1}, {0, 1}},
        {{2}, {0, 1, 2}},
        {{3, 1}, {0, 3}},       // was 0, 1, 3: the 1 halfway up
        {{5}, {0, 5}},
        {{7}, {0, 4, 8}},
        {{10}, {0, 5, 10}},
        {{45}, {0, 25, 50}},
        {{150, 3}, {0, 100, 200}},
        {{4000000000u}, {0, 2000000000u, 4000000000u}},
    };
    for (const axis_case& c : cases) {
        std::vector<chart_bar> bars;
        for (const std::uint32_t v : c.values) bars.push_back({"x", v, {}});
        const std::string svg = svg_bar_chart("chart", bars);
        const std::vector<tick> ticks = axis_of(svg);
        SCOPED_TRACE(c.values.empty() ? std::string("no bars") : std::to_string(c.values[0]));
        std::vector<std::uint64_t> values;
        for (const tick& t : ticks) values.push_back(t.value);
        EXPECT_EQ(values, c.ticks);
        ASSERT_GE(ticks.size(), 2u);
        const double foot = ticks.front().y, height = foot - ticks.back().y;
        ASSERT_GT(height, 0);
        for (const tick& t : ticks)
            EXPECT_NEAR((foot - t.y) / height, static_cast<double>(t.value) / static_cast<double>(ticks.back().value),
                        0.01)
                << t.value;
    }
}

// The labels under the bars stand at least 36 units apart, however many bars there are
// (a month of days, a year, a decade).
TEST(SvgChart, BarLabelsNeverOverlap) {
    for (const std::size_t count : {1u, 31u, 366u, 3653u}) {
        SCOPED_TRACE(count);
        std::vector<chart_bar> bars(count, chart_bar{"09-01", 5, {}});
        const std::string svg = svg_bar_chart("chart", bars);
        std::vector<double> xs;
        const std::regex label("<text x=\"([0-9.]+)\" y=\"[0-9.]+\" text-anchor=\"middle\">09-01</text>");
        for (auto at = std::sregex_iterator(svg.begin(), svg.end(), label); at != std::sregex_iterator(); ++at)
            xs.push_back(std::stod((*at)[1].str()));
        ASSERT_FALSE(xs.empty());
        for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_GE(xs[k] - xs[k - 1], 36.0 - 1e-6) << k;
    }
}

}  // namespace
}  // namespace talvor
