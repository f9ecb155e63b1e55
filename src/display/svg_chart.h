// Charts as inline SVG, for a page that works without scripts: vertical bars and rows of
// horizontal bars, each a well-formed <svg> element that scales to the width it is given.
// Every bar carries its figure as a <title> (a tooltip) and, where there is room, as
// text. Labels are UTF-8 and are escaped here. The colours and the text's size on narrow
// screens are the page's style sheet's (report_style.cpp), by the classes the elements
// carry. (A grid of counts is a table: heat_table.h.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

struct chart_bar {
    std::string label;  // under the bar (vertical) or before it (rows); may be empty
    std::uint32_t value = 0;
    std::string title;  // the tooltip; the label and the value where empty
};

// Vertical bars over a value axis; `caption` names the chart for readers of the page
// that cannot see it.
std::string svg_bar_chart(std::string_view caption, const std::vector<chart_bar>& bars);

// One row per bar: the label, the bar, the value.
std::string svg_row_chart(std::string_view caption, const std::vector<chart_bar>& bars);

}  // namespace talvor
