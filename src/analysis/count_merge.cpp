#include "analysis/count_merge.h"

#include <algorithm>

#include "analysis/day_span.h"
#include "analysis/wrapping_add.h"

namespace talvor {

namespace {

// Samples of a later part added to those before it: the same as taking them one at a
// time after them (counts modulo 2^32, the average of the whole).
void add_rates(rate_class& total, const rate_class& later) {
    if (later.samples == 0 && later.max == 0 && later.sum == 0) return;
    total.max = std::max(total.max, later.max);
    total.samples += later.samples;
    total.sum += later.sum;
    if (total.samples != 0) total.average = static_cast<std::uint32_t>(total.sum / total.samples);
}

}  // namespace

void add_counted_part(call_stats& total, std::uint32_t lines_before, const counted_part& part) {
    const call_stats& counted = part.stats;

    // Lines and counters add modulo 2^32, as counting them one at a time wraps.
    total.line_number = wrapping_add(1, static_cast<std::int32_t>(lines_before + part.lines));
    for (std::size_t k = 0; k < counter_count; ++k)
        total.counts.values[k] = wrapping_add(total.counts.values[k], counted.counts.values[k]);

    // The caller number of the last caller line; the first call of the first part with
    // a call line, the last call of the last one, and the day span between them.
    if (part.has_caller_line) total.caller_number = counted.caller_number;
    if (counted.have_first_call) {
        if (!total.have_first_call) {
            total.first_date = counted.first_date;
            total.first_date_more = counted.first_date_more;
            total.first_time = counted.first_time;
            total.have_first_call = true;
        }
        total.last_date = counted.last_date;
        total.last_date_more = counted.last_date_more;
        total.last_time = counted.last_time;
        total.day_span = days_of_calls(total);
    }

    // Samples before the part's first class-setting line go to the class the earlier
    // parts left; the part's own class, where it set one, holds after it.
    const speed_class earlier_class = total.speed_class;
    for (speed_class c : rated_classes) {
        if (c == earlier_class) add_rates(*rates_of(total, c), part.before_first_class[static_cast<int>(c)]);
        add_rates(*rates_of(total, c), *rates_of(counted, c));
    }
    if (counted.speed_class != speed_class::none) total.speed_class = counted.speed_class;
    total.have_transfer_line = total.have_transfer_line || counted.have_transfer_line;
}

}  // namespace talvor
