// The readouts painted the plain way, every cell on every call: what the painters must
// leave in the model, whatever work they skip. The reference for the tests and the
// benchmark.
#pragma once

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor::testing {

inline void plain_progress(console& con, call_stats& stats, std::int64_t position) {
    std::int64_t percent = stats.log_length <= 0 ? 100 : position * 100 / stats.log_length;
    stats.percent = static_cast<std::int32_t>(std::clamp<std::int64_t>(percent, 0, 100));
    window(con, 60, 23, 64, 23);
    cprintf(con, "%3" PRId32 "%%", stats.percent);
    for (int k = 1; k <= 50; ++k) {
        if (stats.percent >= 2 * k) {
            window(con, 5 + k, 23, 6 + k, 23);
            cprintf(con, "\xB2");
        }
    }
}

inline void plain_free_memory(console& con, call_stats& stats) {
    window(con, 74, 24, 80, 24);
    stats.free_memory = farcoreleft(con);
    std::uint64_t figure = stats.free_memory >> 10;
    char unit = 'k';
    if (figure >= 10000) {
        figure = stats.free_memory >> 20;
        unit = 'M';
    }
    if (figure >= 10000) {
        figure = stats.free_memory >> 30;
        unit = 'G';
    }
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 "%c ", figure, unit);
    cprintf(con, "%-6s", text);
}

}  // namespace talvor::testing
