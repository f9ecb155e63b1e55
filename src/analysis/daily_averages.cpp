// show_daily_averages: the day span and the three per-day averages of row 13.
//
// It runs after every line, and the span and the averages seldom change, so what it
// worked out last is remembered with the inputs it came from: the two date texts, the
// three counters and the attribute. Everything remembered is a function of those
// inputs alone, so it holds for any record and any console. A cell is written unless
// the model already shows exactly what writing it would leave there.
//
// A counter that grew by one over a positive span needs no division: its remainder
// grows by one, and the quotient only when the remainder reaches the span. A cell's
// text is made again only when its quotient changed.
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
    std::int32_t quotients[average_count] = {};
    std::int32_t remainders[average_count] = {};  // counter - quotient * divisor, while both are positive
    std::uint8_t attr = 0;
    bool known = false;     // false until the first call has filled all this in
    cell_paint paints[average_count];  // each average as "%-4d" formats it
};

constinit thread_local averages_seen seen;

bool same_bytes(const fixed_text<8>& a, const fixed_text<8>& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Non-zero when the two texts differ in any byte.
[[gnu::always_inline]] inline std::uint64_t text_difference(const fixed_text<8>& a, const fixed_text<8>& b) {
    static_assert(sizeof a == 10);
    std::uint64_t wa, wb;
    std::uint16_t ta, tb;
    std::memcpy(&wa, &a, 8);
    std::memcpy(&wb, &b, 8);
    std::memcpy(&ta, reinterpret_cast<const char*>(&a) + 8, 2);
    std::memcpy(&tb, reinterpret_cast<const char*>(&b) + 8, 2);
    return (wa ^ wb) | static_cast<std::uint64_t>(ta ^ tb);
}

// Non-zero when the model does not show what writing the cell's text leaves there.
[[gnu::always_inline]] inline std::uint64_t shown_difference(const screen_model& model, const cell_paint& paint) {
    if (!paint.in_two_words) return model_shows(model, paint) ? 0 : 1;
    std::uint64_t w[2];
    std::memcpy(w, &model.cells[0][0] + paint.first_cell, sizeof w);
    return ((w[0] ^ paint.word[0]) & paint.word_mask[0]) | ((w[1] ^ paint.word[1]) & paint.word_mask[1]);
}

// Works out again whatever the inputs of this call change.
[[gnu::noinline]] void catch_up(const call_stats& stats, std::uint8_t attr) {
    bool everything = !seen.known || attr != seen.attr;
    if (!seen.known || !same_bytes(stats.first_date, seen.first_date) || !same_bytes(stats.last_date, seen.last_date)) {
        seen.first_date = stats.first_date;
        seen.last_date = stats.last_date;
        const std::int32_t span = days_between(stats.first_date.view(), stats.last_date.view());
        everything = everything || span != seen.span;
        seen.span = span;
    }
    const std::int32_t divisor = seen.span == 0 ? 1 : seen.span;
    const std::int32_t counters[average_count] = {stats.counts[counter::callers], stats.counts[counter::downloads], stats.counts[counter::doors_run]};
    for (int k = 0; k < average_count; ++k) {
        const std::int32_t counter = counters[k];
        if (!everything && counter == seen.counters[k]) continue;
        std::int32_t quotient, remainder = 0;
        if (!everything && divisor > 0 && counter > 0 && counter - 1 == seen.counters[k]) {
            quotient = seen.quotients[k];
            remainder = seen.remainders[k] + 1;
            if (remainder == divisor) {
                remainder = 0;
                ++quotient;
            }
        } else {
            // Wide division: the one quotient that overflows 32 bits wraps as it would there.
            quotient = static_cast<std::int32_t>(static_cast<std::int64_t>(counter) / divisor);
            remainder = static_cast<std::int32_t>(static_cast<std::int64_t>(counter) % divisor);
        }
        seen.counters[k] = counter;
        seen.remainders[k] = remainder;
        if (!everything && quotient == seen.quotients[k]) continue;
        seen.quotients[k] = quotient;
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
    // Most calls find the same inputs as the last one and the cells as it left them:
    // one test of all of it.
    const std::uint64_t inputs = text_difference(stats.first_date, seen.first_date) |
                                 text_difference(stats.last_date, seen.last_date) |
                                 static_cast<std::uint32_t>(stats.counts[counter::callers] ^ seen.counters[0]) |
                                 static_cast<std::uint32_t>(stats.counts[counter::downloads] ^ seen.counters[1]) |
                                 static_cast<std::uint32_t>(stats.counts[counter::doors_run] ^ seen.counters[2]) |
                                 static_cast<std::uint32_t>(model.attr ^ seen.attr) | (seen.known ? 0u : 1u);
    if (inputs != 0) [[unlikely]]
        catch_up(stats, model.attr);
    stats.day_span = seen.span;
    const std::uint64_t shown = shown_difference(model, seen.paints[0]) | shown_difference(model, seen.paints[1]) |
                                shown_difference(model, seen.paints[2]);
    if (shown != 0) [[unlikely]] {
        for (int k = 0; k < average_count; ++k)
            if (shown_difference(model, seen.paints[k]) != 0) paint_cell(con, *average_cells[k], seen.paints[k]);
    }
    // The window and cursor end as writing the last cell leaves them, written or not.
    place_as_painted(con, cells::doors_per_day, seen.paints[average_count - 1]);
    if (stats.day_span == 0) stats.day_span = 1;
}

}  // namespace talvor
