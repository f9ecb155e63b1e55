// show_daily_averages: the day span and the three per-day averages of row 13.
//
// It runs after every line, and the span and the averages seldom change, so what it
// worked out last is remembered with the inputs it came from: the two date texts, the
// three counters and the attribute. Everything remembered is a function of those
// inputs alone, so it holds for any record and any console. A cell is written unless
// the model already shows exactly what writing it would leave there.
#include <charconv>
#include <cstring>

#include "analysis/calendar.h"
#include "analysis/cell_repaint.h"

namespace talvor {

namespace {

constexpr int average_count = 3;
constexpr const screen_cell* average_cells[average_count] = {&cells::calls_per_day, &cells::downloads_per_day,
                                                             &cells::doors_per_day};

struct averages_seen {
    fixed_text<8> first_date;
    fixed_text<8> last_date;
    std::int32_t span = 0;  // days_between of the two dates (two empty dates give 0)
    std::int32_t counters[average_count] = {};
    std::uint8_t attr = 0;
    bool known = false;     // false until the first call has filled all this in
    cell_paint paints[average_count];  // each average as "%-4d" formats it
};

constinit thread_local averages_seen seen;

bool same_bytes(const fixed_text<8>& a, const fixed_text<8>& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Works out again whatever the inputs of this call change.
[[gnu::noinline]] void catch_up(const call_stats& stats, std::uint8_t attr) {
    if (!seen.known || !same_bytes(stats.first_date, seen.first_date) || !same_bytes(stats.last_date, seen.last_date)) {
        seen.first_date = stats.first_date;
        seen.last_date = stats.last_date;
        seen.span = days_between(stats.first_date.view(), stats.last_date.view());
    }
    const std::int32_t divisor = seen.span == 0 ? 1 : seen.span;
    const std::int32_t counters[average_count] = {stats.callers, stats.downloads, stats.doors_run};
    for (int k = 0; k < average_count; ++k) {
        seen.counters[k] = counters[k];
        // Wide division: the one quotient that overflows 32 bits wraps as it would there.
        const auto quotient = static_cast<std::int32_t>(static_cast<std::int64_t>(counters[k]) / divisor);
        char text[12];
        char* end = std::to_chars(text, text + sizeof text, quotient).ptr;
        while (end - text < 4) *end++ = ' ';
        prepare_paint(seen.paints[k], *average_cells[k], std::string_view(text, static_cast<std::size_t>(end - text)),
                      attr);
    }
    seen.attr = attr;
    seen.known = true;
}

}  // namespace

void show_daily_averages(console& con, call_stats& stats) {
    screen_model& model = con.model;
    if (!seen.known || !same_bytes(stats.first_date, seen.first_date) || !same_bytes(stats.last_date, seen.last_date) ||
        stats.callers != seen.counters[0] || stats.downloads != seen.counters[1] ||
        stats.doors_run != seen.counters[2] || model.attr != seen.attr) [[unlikely]]
        catch_up(stats, model.attr);
    stats.day_span = seen.span;
    if (!model_shows(model, seen.paints[0])) [[unlikely]]
        paint_cell(con, cells::calls_per_day, seen.paints[0]);
    if (!model_shows(model, seen.paints[1])) [[unlikely]]
        paint_cell(con, cells::downloads_per_day, seen.paints[1]);
    // The window and cursor end as writing the last cell leaves them, written or not.
    if (!model_shows(model, seen.paints[2])) [[unlikely]]
        paint_cell(con, cells::doors_per_day, seen.paints[2]);
    else
        place_as_painted(con, cells::doors_per_day, seen.paints[2]);
    if (stats.day_span == 0) stats.day_span = 1;
}

}  // namespace talvor
