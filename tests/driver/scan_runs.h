// The log counted two ways for holding them against each other: line by line, every
// painter called for every line (the reference), and by count_in_parallel's threads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/calendar.h"
#include "console/console.h"
#include "driver/log_chunks.h"
#include "driver/log_reader.h"
#include "driver/parallel_runs.h"
#include "driver/reference_reader.h"
#include "record/call_stats.h"
#include "screen/plain_readouts.h"
#include "support/fixed_memory.h"

namespace talvor::testing {

// The lines counted one after another, every painter called for every line.
struct counted {
    call_stats stats;
    screen_model model;
    std::vector<screen_model> after_line;  // the model after each line
};

inline counted count_line_by_line(const std::string& bytes) {
    console con = quiet_console(fixed_memory);
    counted result;
    call_stats& stats = result.stats;
    start_status_screen(con, stats, static_cast<std::int64_t>(bytes.size()));
    for (const reference_piece& piece : reference_pieces(bytes)) {
        // The plain painting of every cell after every line.
        plain_progress(con, stats, piece.position);
        plain_line(con, stats, piece.text);
        result.after_line.push_back(con.model);
    }
    // As counting leaves it: the painting of each line made a span of 0 into 1.
    stats.day_span = days_between(stats.first_date.view(), stats.last_date.view());
    result.model = con.model;
    return result;
}

// Empty where the log is one chunk, which count_in_parallel leaves to the read loop.
inline std::optional<counted> count_with_threads(const std::string& directory, std::int64_t length, int threads,
                                                 std::int64_t chunk_bytes, console_view* view = nullptr) {
    console con = quiet_console(fixed_memory);
    con.view = view;
    counted result;
    call_stats& stats = result.stats;
    start_status_screen(con, stats, length);
    log_reader log;
    EXPECT_TRUE(open_log(log, directory));
    live_screen live;
    start_live_screen(live, con, stats);
    const bool counted_in_parallel = count_in_parallel(con, live, stats, log, threads, chunk_bytes).counted;
    if (!counted_in_parallel) {
        EXPECT_EQ(split_log(log.fd, length, chunk_bytes).size(), 1u);
    }
    close_log(log);
    if (!counted_in_parallel) return std::nullopt;
    result.model = con.model;
    return result;
}

}  // namespace talvor::testing
