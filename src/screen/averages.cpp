#include "screen/averages.h"

#include "analysis/calendar.h"
#include "screen/paint.h"

namespace talvor {

void show_daily_averages(console& con, call_stats& stats) {
    stats.day_span = days_between(stats.first_date.view(), stats.last_date.view());
    const std::int32_t divisor = averages_divisor(stats.day_span);
    const screen_cell* cells_of[] = {&cells::calls_per_day, &cells::downloads_per_day, &cells::doors_per_day};
    const counter counted[] = {counter::callers, counter::downloads, counter::doors_run};
    for (int k = 0; k < 3; ++k) {
        select_cell(con, *cells_of[k]);
        cprintf(con, "%-4d", per_day_average(stats.counts[counted[k]], divisor));
    }
    if (stats.day_span == 0) stats.day_span = 1;
}

}  // namespace talvor
