#include "display/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/text_views.h"

namespace talvor {

namespace {

// One decimal at most, and none when it is zero: 12.34 becomes "12.3" and 12.0 becomes "12", which
// keeps the markup short.
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// `kind` is the chart's class for the style sheet ("chart bars", "chart rows"), which
// paints the bars (class "bar"), the rules and the text in the page's colours and sets the
// text larger on narrow screens, where the chart is drawn smaller than its units.
std::string svg_open(int width, int height, std::string_view caption, std::string_view kind) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"" + std::string(kind) + "\" viewBox=\"0 0 " +
           std::to_string(width) + " " + std::to_string(height) + "\" role=\"img\">\n<title>" + xml_text(caption) +
           "</title>\n<g font-family=\"sans-serif\" font-size=\"" + number(chart_font_size) + "\">\n";
}

constexpr const char* svg_close = "</g>\n</svg>\n";

std::string text_at(double x, double y, std::string_view anchor, std::string_view utf8, std::string_view kind = {}) {
    const std::string classes = kind.empty() ? std::string() : " class=\"" + std::string(kind) + "\"";
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + std::string(anchor) + "\"" +
           classes + ">" + xml_text(utf8) + "</text>\n";
}

std::string rect(double x, double y, double w, double h, std::string_view paint, std::string_view title) {
    return "<rect x=\"" + number(x) + "\" y=\"" + number(y) + "\" width=\"" + number(w) + "\" height=\"" + number(h) +
           "\" class=\"" + std::string(paint) + "\"><title>" + xml_text(title) + "</title></rect>\n";
}

std::string title_of(const chart_bar& bar) {
    return !bar.title.empty() ? bar.title : bar.label + ": " + std::to_string(bar.value);
}

// A round top for the value axis: 1, 2, 3, 4, 5, 6 or 8 times a power of ten, at least `most`.
std::uint64_t axis_top(std::uint32_t most) {
    // Steps by powers of ten: for 37, the multiples of 1 end at 8, then 10, 20 and 30 fall short
    // and 40 is returned. For 0 the result is 1, so callers can divide by it. The sum is in 64
    // bits because the top for the largest 32-bit count is 5000000000.
    std::uint64_t step = 1;
    for (;;) {
        for (std::uint64_t m : {1, 2, 3, 4, 5, 6, 8})
            if (m * step >= most) return std::max<std::uint64_t>(m * step, 1);
        step *= 10;
    }
}

// Narrow screens set a chart's text at 18 units (below 760 px) or 24 (below 480 px), and
// keep every m-th of the labels under the bars, m from 1 to 4: classes m2 to m4 and p2 to
// p4 of the page's style sheet. A label of n characters needs some 0.64 em a character.
std::string kept_on_narrow_screens(const std::vector<chart_bar>& bars, double spacing) {
    std::size_t longest = 0;
    for (const chart_bar& b : bars) longest = std::max(longest, b.label.size());
    std::string out;
    for (const auto& [size, prefix] : {std::pair{18.0, " m"}, std::pair{24.0, " p"}}) {
        const double needs = 0.64 * size * static_cast<double>(longest) + 6;
        const int m = std::min(4, static_cast<int>(needs / std::max(spacing, 1e-9)) + 1);
        if (m > 1) out += prefix + std::to_string(m);
    }
    return out;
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
    // The margins hold the text at the size narrow screens give it (24 units, see the page's
    // style sheet, some 16 a digit): the value axis's longest number, half a label of five
    // past the last bar.
    constexpr int width = 720, height = 220, right = 36, top = 20, bottom = 34;
    std::uint32_t most = 0;
    for (const chart_bar& b : bars) most = std::max(most, b.value);
    const std::uint64_t top_value = axis_top(most);
    const int left = std::max(50, 8 + 16 * static_cast<int>(std::to_string(top_value).size()));
    const double plot_w = width - left - right, plot_h = height - top - bottom;
    const double slot = bars.empty() ? plot_w : plot_w / static_cast<double>(bars.size());
    // Labels where they fit, never overlapping (label_step); narrow screens, which set them
    // larger, keep only some of those (kept_on_narrow_screens).
    const std::size_t every = label_step(bars, slot, label_steps);
    std::string out = svg_open(width, height, caption, "chart bars" + kept_on_narrow_screens(bars, slot * every));
    // The axis: 0, half the top where that is a whole number (not for a top of 1, 3 or 5),
    // and the top, with light rules across: whole numbers, each once, each where it belongs.
    for (int k = 0; k <= 2; ++k) {
        if (k == 1 && top_value % 2 != 0) continue;
        const double y = top + plot_h - plot_h * k / 2;
        out += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width - right) + "\" y1=\"" +
               number(y) + "\" y2=\"" + number(y) + "\" stroke-width=\"1\"/>\n";
        out += text_at(left - 4, y + 4, "end", std::to_string(top_value * static_cast<std::uint64_t>(k) / 2));
    }
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const chart_bar& b = bars[k];
        const double h = plot_h * static_cast<double>(b.value) / static_cast<double>(top_value);
        const double x = left + slot * static_cast<double>(k);
        out += rect(x + slot * 0.1, top + plot_h - h, slot * 0.8, h, "bar", title_of(b));
        const bool shown = label_steps.empty() ? k % every == 0 : b.ordinal % static_cast<std::int64_t>(every) == 0;
        // A label whose middle is too near an edge for its width is left out.
        const double middle = x + slot / 2, half = chart_label_width(b.label) / 2;
        // One that would reach past the value axis or the chart's edge at the size narrow
        // screens give it (24 units, some 0.64 em a character) is for wide screens only
        // (class "edge").
        const double narrow_half = 0.64 * 24 * chart_label_width(b.label) / (0.65 * chart_font_size) / 2;
        const bool edge = middle - narrow_half < left - 4 || middle + narrow_half > width;
        if (shown && !b.label.empty() && middle - half >= 0 && middle + half <= width)
            out += text_at(middle, height - bottom + 16, "middle", b.label, edge ? "edge" : "");
    }
    return out + svg_close;
}

std::string svg_row_chart(std::string_view caption, const std::vector<chart_bar>& bars) {
    // Rows tall enough, and margins wide enough, for text at the size narrow screens give it
    // (24 units: a label of nine characters, a value of seven digits); the text stands on the
    // row's middle line (the style sheet centres it there).
    constexpr int width = 720, row = 30, left = 150, right = 100, top = 4;
    const int height = top * 2 + row * static_cast<int>(std::max<std::size_t>(bars.size(), 1));
    std::uint32_t most = 1;
    for (const chart_bar& b : bars) most = std::max(most, b.value);
    std::string out = svg_open(width, height, caption, "chart rows");
    for (std::size_t k = 0; k < bars.size(); ++k) {
        const chart_bar& b = bars[k];
        const double y = top + row * static_cast<double>(k);
        const double w = (width - left - right) * static_cast<double>(b.value) / most;
        out += text_at(left - 6, y + row / 2.0, "end", b.label);
        out += rect(left, y + 6, w, row - 12, "bar", title_of(b));
        out += text_at(left + w + 4, y + row / 2.0, "start", std::to_string(b.value));
    }
    return out + svg_close;
}

}  // namespace talvor
