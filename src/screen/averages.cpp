/*
 * Paints three averages in one loop, pairing cells with counters by position, so both arrays must
 * keep the same order.
 */
#include "screen/averages.h"

#include "screen/paint.h"

namespace talvor {

void show_daily_averages(console& con, const call_stats& stats) {
    const screen_cell* cells_of[] = {&cells::calls_per_day, &cells::downloads_per_day, &cells::doors_per_day};
    const counter counted[] = {counter::callers, counter::downloads, counter::doors_run};
    for (int k = 0; k < 3; ++k) {
        select_cell(con, *cells_of[k]);
        // Padding to four columns lets 7 overwrite an earlier 1234, but not a fifth digit.
        cprintf(con, "%-4d", per_day_average(stats.counts[counted[k]], stats.day_span));
    }
}

}  // namespace talvor
