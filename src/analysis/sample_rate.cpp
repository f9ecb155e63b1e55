#include "analysis/sample_rate.h"

#include <cstdint>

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
std::int32_t transfer_rate(std::string_view line, int first_bps) {
    if (first_bps < 0) return 0;
    const auto bps = static_cast<std::size_t>(first_bps);
    if (bps + 4 >= line.size()) return 0;
    return leading_number(line.substr(bps + 4, 4));
}

void add_sample(rate_class& rates, std::uint32_t sample) {
    if (sample > rates.max) rates.max = sample;
    ++rates.samples;
    rates.sum += sample;
    rates.average = static_cast<std::uint32_t>(rates.sum / rates.samples);
}

}  // namespace

bool sample_transfer_line(call_stats& stats, std::string_view line, int first_bps) {
    bool changed = !stats.have_transfer_line;
    stats.have_transfer_line = true;
    // Taken as unsigned, a negative rate lies above every window.
    const auto sample = static_cast<std::uint32_t>(transfer_rate(line, first_bps));
    rate_window window{};
    if (rate_class* rates = current_class(stats, window); rates != nullptr)
        if (sample >= window.lowest && sample <= window.highest) {
            const rate_class before = *rates;
            add_sample(*rates, sample);
            changed = changed || rates->average != before.average || rates->max != before.max;
        }
    return changed;
}

}  // namespace talvor
