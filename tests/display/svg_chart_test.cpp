// The charts' value axis: whole numbers, each once, each at the height of its value.
#include "display/svg_chart.h"

#include <gtest/gtest.h>

#include <cmath>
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

// The labels under a bar chart's bars as the SVG places them: the middle of each and
// its text.
struct placed_label {
    double x;
    std::string text;
};
std::vector<placed_label> labels_of(const std::string& svg) {
    std::vector<placed_label> labels;
    const std::regex label("<text x=\"([0-9.]+)\" y=\"[0-9.]+\" text-anchor=\"middle\">([^<]*)</text>");
    for (auto at = std::sregex_iterator(svg.begin(), svg.end(), label); at != std::sregex_iterator(); ++at)
        labels.push_back({std::stod((*at)[1].str()), (*at)[2].str()});
    return labels;
}

// The labels under the bars never overlap nor leave the chart, from the geometry of the
// SVG: each as wide as its characters at 0.65 of the font's size (a wide sans-serif
// face's digits), the 6 units between them, however many bars there are (a month of
// days, a year, a decade) and however long their labels; with steps, the labels left
// are those of the bars whose ordinal is a multiple of the least step that fits.
TEST(SvgChart, BarLabelsNeverOverlap) {
    struct label_case {
        std::size_t bars;
        const char* label;
        std::vector<int> steps;
        std::int64_t first_ordinal;
        std::size_t every;  // the step the labels should stand at
    };
    const label_case cases[] = {
        {1, "09-01", {}, 0, 1},
        {24, "00", {}, 0, 1},
        {31, "09-01", {}, 0, 3},
        {366, "09-01", {}, 0, 25},
        {3653, "09-01", {}, 0, 241},
        {92, "1993-09-01", {1, 2, 7, 14, 28}, 3, 14},
        {105, "1993-09-01", {1, 2, 4, 13, 26, 52}, 5, 13},
        {120, "1993-09", {1, 2, 3, 6, 12, 24}, 7, 12},
        {1200, "1993-09", {1, 2, 3, 6, 12, 24}, 7, 120},  // past the last step: a multiple of it
        {110, "1993", {1, 2, 5, 10, 20}, 1961, 10},
    };
    constexpr double width = 720, em = 11;
    for (const label_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bars) + " " + c.label);
        std::vector<chart_bar> bars;
        for (std::size_t k = 0; k < c.bars; ++k)
            bars.push_back({c.label, 5, {}, c.first_ordinal + static_cast<std::int64_t>(k)});
        const std::string svg = svg_bar_chart("chart", bars, c.steps);
        const std::vector<placed_label> labels = labels_of(svg);
        ASSERT_FALSE(labels.empty());
        const double half = 0.65 * em * static_cast<double>(std::string_view(c.label).size()) / 2;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            EXPECT_GE(labels[k].x - half, 0) << k;
            EXPECT_LE(labels[k].x + half, width) << k;
            if (k > 0) {
                EXPECT_GE(labels[k].x - half - (labels[k - 1].x + half), 6.0 - 1e-6) << k;
            }
        }
        // The bars are `slot` wide from the axis's left end to its right (its rules'
        // x1 and x2): which bars carry a label.
        const std::size_t x1 = svg.find("<line x1=\"") + 10, x2 = svg.find("x2=\"", x1) + 4;
        const double left = std::stod(svg.substr(x1)), right = std::stod(svg.substr(x2));
        const double slot = (right - left) / static_cast<double>(c.bars);
        for (const placed_label& l : labels) {
            const auto bar = static_cast<std::int64_t>(std::floor((l.x - left) / slot));
            const std::int64_t ordinal = c.steps.empty() ? bar : c.first_ordinal + bar;
            EXPECT_EQ(ordinal % static_cast<std::int64_t>(c.every), 0) << l.x;
        }
        // None left out but at the edges: as many as the step allows, but for one or two.
        EXPECT_GE(labels.size() + 2, c.bars / c.every) << labels.size();
    }
}

}  // namespace
}  // namespace talvor
