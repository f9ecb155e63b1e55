#include "analysis/sample_rate.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdint>

#include "analysis/cell_repaint.h"

namespace talvor {

namespace {

struct rate_window {
    std::uint32_t lowest;
    std::uint32_t highest;
};

// The class that a transfer line feeds, with the rates it accepts (both bounds included).
rate_class* current_class(call_stats& stats, rate_window& window) {
    switch (stats.speed_class) {
    case speed_class::s1200: window = {50, 200}; return &stats.rate_1200;
    case speed_class::s2400: window = {80, 500}; return &stats.rate_2400;
    case speed_class::s9600: window = {500, 1250}; return &stats.rate_9600;
    case speed_class::s14400: window = {800, 4500}; return &stats.rate_14400;
    case speed_class::none: break;
    }
    return nullptr;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number at the front of `text` the way atol reads it: blanks, a sign, digits.
std::int32_t leading_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

// The rate of a transfer line: up to four characters from four after the first "bps".
std::int32_t transfer_rate(std::string_view line) {
    const std::size_t bps = line.find("bps");
    if (bps == std::string_view::npos || bps + 4 >= line.size()) return 0;
    return leading_number(line.substr(bps + 4, 4));
}

void add_sample(rate_class& rates, std::uint32_t sample) {
    if (sample > rates.max) rates.max = sample;
    ++rates.samples;
    rates.sum += sample;
    rates.average = static_cast<std::uint32_t>(rates.sum / rates.samples);
}

char* append(char* out, std::string_view text) {
    for (char c : text) *out++ = c;
    return out;
}

char* append(char* out, std::uint32_t value) { return std::to_chars(out, out + 10, value).ptr; }

char* append_class(char* out, std::string_view label, const rate_class& rates) {
    out = append(out, label);
    out = append(out, rates.average);
    *out++ = '/';
    return append(out, rates.max);
}

// The rate line last worked out, with the eight values and the attribute it came from.
// It depends on nothing else, so it holds for any record and any console.
struct rate_line_seen {
    std::uint32_t values[8] = {};
    bool known = false;
    cell_paint paint;
};

constinit thread_local rate_line_seen seen;

[[gnu::noinline]] void prepare_rate_line(const call_stats& stats, const std::uint32_t (&values)[8], std::uint8_t attr) {
    // 51 characters of fixed text and eight numbers of at most ten digits each.
    char text[51 + 8 * 10];
    char* out = append(text, "BPS:avg/max ");
    out = append_class(out, "\xFE 1200:", stats.rate_1200);
    out = append_class(out, " \xFE 2400:", stats.rate_2400);
    out = append_class(out, " \xFE 9600:", stats.rate_9600);
    out = append_class(out, " \xFE 14400:", stats.rate_14400);
    out = append(out, "   ");
    prepare_paint(seen.paint, cells::rate_line, std::string_view(text, static_cast<std::size_t>(out - text)), attr);
    std::copy(std::begin(values), std::end(values), seen.values);
    seen.known = true;
}

}  // namespace

void sample_transfer_line(console& con, call_stats& stats, std::string_view line) {
    // Taken as unsigned, a negative rate lies above every window.
    const auto sample = static_cast<std::uint32_t>(transfer_rate(line));
    rate_window window{};
    if (rate_class* rates = current_class(stats, window); rates != nullptr)
        if (sample >= window.lowest && sample <= window.highest) add_sample(*rates, sample);
    show_rate_line(con, stats);
}

void show_rate_line(console& con, const call_stats& stats) {
    const std::uint32_t values[8] = {stats.rate_1200.average, stats.rate_1200.max,  stats.rate_2400.average,
                                     stats.rate_2400.max,     stats.rate_9600.average, stats.rate_9600.max,
                                     stats.rate_14400.average, stats.rate_14400.max};
    if (!seen.known || !std::equal(std::begin(values), std::end(values), seen.values) ||
        con.model.attr != seen.paint.attr)
        prepare_rate_line(stats, values, con.model.attr);
    // Written unless the model already shows exactly what writing it would leave.
    if (model_shows(con.model, seen.paint))
        place_as_painted(con, cells::rate_line, seen.paint);
    else
        paint_cell(con, cells::rate_line, seen.paint);
}

}  // namespace talvor
