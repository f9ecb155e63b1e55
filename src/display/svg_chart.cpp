#include "display/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/text_views.h"

namespace talvor {

namespace {

// The shades of the heat map, lightest first, with the text colour each needs for
// contrast (at least 4.5:1).
struct shade {
    const char* fill;
    const char* text;
};
constexpr shade heat_shades[] = {
    {"#f4f6f9", "#555555"}, {"#c6dbef", "#1a1a1a"}, {"#6baed6", "#1a1a1a"}, {"#2171b5", "#ffffff"},
    {"#08306b", "#ffffff"}};
// The colour of the bars and of the chart's text.
constexpr const char* bar_fill = "#1f5fa8";
constexpr const char* chart_ink = "#1a1a1a";

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string svg_open(int width, int height, std::string_view caption) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\" role=\"img\">\n<title>" + xml_text(caption) +
           "</title>\n<g font-family=\"sans-serif\" font-size=\"" + number(chart_font_size) + "\" fill=\"" + chart_ink +
           "\">\n";
}

constexpr const char* svg_close = "</g>\n</svg>\n";

std::string text_at(double x, double y, std::string_view anchor, std::string_view utf8, std::string_view fill = {}) {
    std::string out = "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + std::string(anchor) + "\"";
    if (!fill.empty()) out += " fill=\"" + std::string(fill) + "\"";
    return out + ">" + xml_text(utf8) + "</text>\n";
}

std::string rect(double x, double y, double w, double h, std::string_view fill, std::string_view title) {
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" + number(h) +
           "\" fill=\"" + std::string(fill) + "\"><title>" + xml_text(title) + "</title></rect>\n";
}

std::string title_of(const chart_bar& bar) {
    return !bar.title.empty() ? bar.title : bar.label + ": " + std::to_string(bar.value);
}

// A round top for the value axis: 1, 2, 3, 4, 5, 6 or 8 times a power of ten, at least `most`.
std::uint64_t axis_top(std::uint32_t most) {
    std::uint64_t step = 1;
    for (;;) {
        for (std::uint64_t m : {1, 2, 3, 4, 5, 6, 8})
            if (m * step >= most) return std::max<std::uint64_t>(m * step, 1);
        step *= 10;
    }
}

// How many bars apart the labels under bars `slot` wide stand so that the widest has its
// room: the least of `steps` that gives it (a multiple of the last where none does), or
// the least number without steps.
std::size_t label_step(const std::vector<chart_bar>& bars, double slot, std::span<const int> steps) {
    double widest = 0;
    for (const chart_bar& b : bars) widest = std::max(widest, chart_label_width(b.label));
    const double room = widest + chart_label_gap;
    const auto least = static_cast<std::size_t>(std::max(1.0, std::ceil(room / std::max(slot, 1e-9) - 1e-9)));
    if (steps.empty()) return least;
    for (const int step : steps)
        if (static_cast<std::size_t>(step) >= least) return static_cast<std::size_t>(step);
    const auto last = static_cast<std::size_t>(steps.back());
    return (least + last - 1) / last * last;
}

}  // namespace

double chart_label_width(std::string_view utf8) {
    std::size_t points = 0;
    for (const char c : utf8) points += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return 0.65 * chart_font_size * static_cast<double>(points);
}

std::string svg_bar_chart(std::string_view caption, const std::vector<chart_bar>& bars,
                          std::span<const int> label_steps) {
    constexpr int width = 720, height = 220, left = 44, right = 8, top = 12, bottom = 34;
    const double plot_w = width - left - right, plot_h = height - top - bottom;
    std::uint32_t most = 0;
    for (const chart_bar& b : bars) most = std::max(most, b.value);
    const std::uint64_t top_value = axis_top(most);
    std::string out = svg_open(width, height, caption);
    // The axis: 0, half the top where that is a whole number (not for a top of 1, 3 or 5),
    // and the top, with light rules across: whole numbers, each once, each where it belongs.
    for (int k = 0; k <= 2; ++k) {
        if (k == 1 && top_value % 2 != 0) continue;
        const double y = top + plot_h - plot_h * k / 2;
        out += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width - right) + "\" y1=\"" +
               number(y) + "\" y2=\"" + number(y) + "\" stroke=\"#bbbbbb\" stroke-width=\"1\"/>\n";
        out += text_at(left - 4, y + 4, "end", std::to_string(top_value * static_cast<std::uint64_t>(k) / 2));
    }
    const double slot = bars.empty() ? plot_w : plot_w / static_cast<double>(bars.size());
    const std::size_t every = label_step(bars, slot, label_steps);
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const chart_bar& b = bars[k];
        const double h = plot_h * static_cast<double>(b.value) / static_cast<double>(top_value);
        const double x = left + slot * static_cast<double>(k);
        out += rect(x + slot * 0.1, top + plot_h - h, slot * 0.8, h, bar_fill, title_of(b));
        const bool shown = label_steps.empty() ? k % every == 0 : b.ordinal % static_cast<std::int64_t>(every) == 0;
        // A label whose middle is too near an edge for its width is left out.
        const double middle = x + slot / 2, half = chart_label_width(b.label) / 2;
        if (shown && !b.label.empty() && middle - half >= 0 && middle + half <= width)
            out += text_at(middle, height - bottom + 16, "middle", b.label);
    }
    return out + svg_close;
}

std::string svg_row_chart(std::string_view caption, const std::vector<chart_bar>& bars) {
    constexpr int width = 720, row = 20, left = 130, right = 70, top = 4;
    const int height = top * 2 + row * static_cast<int>(std::max<std::size_t>(bars.size(), 1));
    std::uint32_t most = 1;
    for (const chart_bar& b : bars) most = std::max(most, b.value);
    std::string out = svg_open(width, height, caption);
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const chart_bar& b = bars[k];
        const double y = top + row * static_cast<double>(k);
        const double w = (width - left - right) * static_cast<double>(b.value) / most;
        out += text_at(left - 6, y + 14, "end", b.label);
        out += rect(left, y + 3, w, row - 6, bar_fill, title_of(b));
        out += text_at(left + w + 4, y + 14, "start", std::to_string(b.value));
    }
    return out + svg_close;
}

std::string svg_heat_map(std::string_view caption, const std::vector<std::string>& rows,
                         const std::vector<std::string>& columns, const std::vector<std::vector<std::uint32_t>>& values) {
    constexpr int cell_w = 26, cell_h = 22, left = 84, top = 18;
    const int width = left + cell_w * static_cast<int>(columns.size()) + 4;
    const int height = top + cell_h * static_cast<int>(rows.size()) + 4;
    std::uint32_t most = 0;
    for (const auto& r : values)
        for (const std::uint32_t v : r) most = std::max(most, v);
    std::string out = svg_open(width, height, caption);
    for (std::size_t c = 0; c < columns.size(); ++c)
        out += text_at(left + cell_w * (static_cast<double>(c) + 0.5), top - 5, "middle", columns[c]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const double y = top + cell_h * static_cast<double>(r);
        out += text_at(left - 6, y + 15, "end", rows[r]);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::uint32_t v = r < values.size() && c < values[r].size() ? values[r][c] : 0;
            // 0 is the lightest shade; the rest in four steps up to the largest count.
            const std::size_t level =
                v == 0 ? 0 : static_cast<std::size_t>((std::uint64_t{v} * 4 + most - 1) / std::max(most, 1u));
            const shade& s = heat_shades[std::min<std::size_t>(level, 4)];
            const double x = left + cell_w * static_cast<double>(c);
            out += rect(x + 1, y + 1, cell_w - 2, cell_h - 2, s.fill,
                        rows[r] + " " + columns[c] + ": " + std::to_string(v));
            out += text_at(x + cell_w / 2.0, y + 15, "middle", std::to_string(v), s.text);
        }
    }
    return out + svg_close;
}

}  // namespace talvor
