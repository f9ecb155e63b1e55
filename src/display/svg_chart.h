// Charts as inline SVG, for a page that works without scripts: vertical bars and rows of
// horizontal bars, each a well-formed <svg> element that scales to the width it is given.
// Every bar carries its figure as a <title> (a tooltip) and, where there is room, as
// text. Labels are UTF-8 and are escaped here. The colours and the text's size on narrow
// screens are the page's style sheet's (report_style.cpp), by the classes the elements
// carry. (A grid of counts is a table: heat_table.h.)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

struct chart_bar {
    std::string label;  // under the bar (vertical) or before it (rows); may be empty
    std::uint32_t value = 0;
    std::string title;  // the tooltip; the label and the value where empty
    // Where the bar stands in its calendar (a day, week, month or year number), for the
    // bar chart's labels: where not all fit, those of the bars whose ordinal is a multiple
    // of the step are shown.
    std::int64_t ordinal = 0;
};

// The room a label of the charts takes along its line, at most: every character (UTF-8
// code point) as wide as a digit of a wide sans-serif face, 0.65 of the font's size.
double chart_label_width(std::string_view utf8);
inline constexpr double chart_font_size = 11;
// The least room between two labels under a bar chart.
inline constexpr double chart_label_gap = 6;

// Vertical bars over a value axis; `caption` names the chart for readers of the page
// that cannot see it. The labels under the bars never overlap nor leave the chart: where
// they do not all fit, every k-th is shown, k the least of `label_steps` that gives each
// its room (the bars whose ordinal is a multiple of k), or without steps the least number
// that does (every k-th bar from the first).
std::string svg_bar_chart(std::string_view caption, const std::vector<chart_bar>& bars,
                          std::span<const int> label_steps = {});

// One row per bar: the label, the bar, the value.
std::string svg_row_chart(std::string_view caption, const std::vector<chart_bar>& bars);

}  // namespace talvor
