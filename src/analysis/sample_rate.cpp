#include "analysis/sample_rate.h"

#include <cstdint>

namespace talvor {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number at the front of `text` the way atol reads it: blanks, a sign, digits.
[[gnu::always_inline]] inline std::int32_t leading_number(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

void add_sample(rate_class& rates, std::uint32_t sample) {
    if (sample > rates.max) rates.max = sample;
    ++rates.samples;
    rates.sum += sample;
    rates.average = static_cast<std::uint32_t>(rates.sum / rates.samples);
}

[[gnu::always_inline]] inline std::uint32_t rate_of(std::string_view line, int first_bps) {
    if (first_bps < 0) return 0;
    const auto bps = static_cast<std::size_t>(first_bps);
    if (bps + 4 >= line.size()) return 0;
    return static_cast<std::uint32_t>(leading_number(line.substr(bps + 4, 4)));
}

}  // namespace

transfer_taken sample_transfer_line(call_stats& stats, std::string_view line, int first_bps) {
    bool changed = !stats.have_transfer_line;
    stats.have_transfer_line = true;
    const std::uint32_t sample = rate_of(line, first_bps);
    const rate_window window = window_of(stats.speed_class);
    if (rate_class* rates = rates_of(stats, stats.speed_class); rates != nullptr)
        if (sample >= window.lowest && sample <= window.highest) {
            const rate_class before = *rates;
            add_sample(*rates, sample);
            changed = changed || rates->average != before.average || rates->max != before.max;
        }
    return {sample, changed};
}

}  // namespace talvor
