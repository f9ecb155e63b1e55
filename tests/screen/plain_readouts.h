// The readouts painted the plain way, every cell on every call: what the painters must
// leave in the model, whatever work they skip. The reference for the tests and the
// benchmark.
#pragma once

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/reference_analysis.h"
#include "console/console.h"
#include "record/call_stats.h"
#include "screen/status_screen.h"

namespace talvor::testing {

inline void plain_progress(console& con, const call_stats& stats, std::int64_t position) {
    std::int64_t percent = stats.log_length <= 0 ? 100 : position * 100 / stats.log_length;
    percent = std::clamp<std::int64_t>(percent, 0, 100);
    window(con, 60, 23, 64, 23);
    cprintf(con, "%3" PRId64 "%%", percent);
    for (int k = 1; k <= 50; ++k) {
        if (percent >= 2 * k) {
            window(con, 5 + k, 23, 6 + k, 23);
            cprintf(con, "\xB2");
        }
    }
}

inline void plain_free_memory(console& con) {
    window(con, 74, 24, 80, 24);
    const std::uint64_t free_memory = farcoreleft(con);
    std::uint64_t figure = free_memory >> 10;
    char unit = 'k';
    if (figure >= 10000) {
        figure = free_memory >> 20;
        unit = 'M';
    }
    if (figure >= 10000) {
        figure = free_memory >> 30;
        unit = 'G';
    }
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 "%c ", figure, unit);
    cprintf(con, "%-6s", text);
}

// A console of the tests: their memory figure, no standard output.
inline console quiet_console(memory_probe memory) {
    console con;
    con.memory = memory;
    con.stdout_fd = -1;
    return con;
}

// The status screen of a run before its first line, on a console whose memory probe and
// output the caller has set, with every counter of the record starting from `counters_from`.
inline void start_status_screen(console& con, call_stats& stats, std::int64_t log_length,
                                std::int32_t counters_from = 0) {
    draw_banner(con);
    _setcursortype(con, no_cursor);
    draw_status_screen(con);
    stats.log_length = log_length;
    for (std::int32_t& n : stats.counts.values) n = counters_from;
}

// One line counted and painted the plain way: every readout repainted after every line.
inline void plain_line(console& con, call_stats& stats, const std::string& text) {
    window(con, 12, 2, 22, 2);
    cprintf(con, "%d", stats.line_number);
    bump(stats.line_number);
    reference::scan_line(con, stats, text);
    reference::sample_rate(con, stats, text);
    plain_free_memory(con);
    reference::show_daily_averages(con, stats);
}

}  // namespace talvor::testing
