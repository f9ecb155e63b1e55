/*
 * Folds a transfer rate into the running figures of the record's current speed class when that
 * class's window admits it.
 */
#include "analysis/sample_rate.h"

#include <cstdint>

namespace talvor {

namespace {

void add_sample(rate_class& rates, std::uint32_t sample) {
    if (sample > rates.max) rates.max = sample;
    ++rates.samples;
    rates.sum += sample;
    // The count was raised above, so a first sample divides by 1; fractions drop: 100 then 101
    // gives 201 / 2 = 100.
    rates.average = static_cast<std::uint32_t>(rates.sum / rates.samples);
}

}  // namespace

bool add_transfer_sample(call_stats& stats, std::uint32_t sample) {
    bool changed = !stats.have_transfer_line;
    stats.have_transfer_line = true;
    const rate_window window = window_of(stats.speed_class);
    if (rate_class* rates = rates_of(stats, stats.speed_class); rates != nullptr)
        if (sample >= window.lowest && sample <= window.highest) {
            // Copied first, as a counted sample may move neither figure: a second 100 after one
            // 100.
            const rate_class before = *rates;
            add_sample(*rates, sample);
            changed = changed || rates->average != before.average || rates->max != before.max;
        }
    return changed;
}

}  // namespace talvor
