// The merge of counts, one rule at a time: a log of two chunks, cut where the rule
// matters, counted by two threads, and what the rule says the record holds. The cells
// that keep traces are chunk_cells_test.cpp's.
#include "driver/chunk_count.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/fixed_memory.h"
#include "driver/log_reader.h"
#include "driver/parallel_runs.h"
#include "screen/status_screen.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::temp_dir;
using testing::write_file;
using testing::fixed_memory;

// The record of `first` and `second` counted as two chunks, the first ending where
// `first` does (it ends with a line feed).
call_stats count_two_chunks(const std::string& first, const std::string& second, call_stats start = {}) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", first + second);
    log_reader log;
    EXPECT_TRUE(open_log(log, dir.str()));
    console con;
    con.memory = fixed_memory;
    con.stdout_fd = -1;
    draw_status_screen(con);
    call_stats stats = start;
    stats.log_length = log_length(log);
    live_screen live;
    start_live_screen(live, con, stats);
    EXPECT_TRUE(count_in_parallel(con, live, stats, log, 2, static_cast<std::int64_t>(first.size())).counted);
    close_log(log);
    return stats;
}

TEST(ChunkCounts, EachFieldByItsRule) {
    // The caller number of the last chunk with a caller line, even an empty one.
    call_stats s = count_two_chunks("CALLER #1234\n", "CALLER #\nDownloaded\n");
    EXPECT_EQ(s.caller_number.view(), "");
    EXPECT_EQ(s.counts[counter::callers], 2);
    s = count_two_chunks("CALLER #1234\n", "Downloaded\n");
    EXPECT_EQ(s.caller_number.view(), "1234");

    // The first call from the first chunk with a call line, though its date is empty;
    // the last call from the last one; the span between them.
    s = count_two_chunks("x called at 10:00:00\n", "y called at 11:00:00 on 01-05-93\nz\n");
    EXPECT_TRUE(s.have_first_call);
    EXPECT_EQ(s.first_date.view(), "");
    EXPECT_EQ(s.first_time.view(), "10:00:00");
    EXPECT_EQ(s.last_date.view(), "01-05-93");
    EXPECT_EQ(s.last_time.view(), "11:00:00");
    s = count_two_chunks("a called at 09:00:00 on 01-01-93\n", "b called at 10:00:00 on 01-03-93\n");
    EXPECT_EQ(s.first_date.view(), "01-01-93");
    EXPECT_EQ(s.day_span, 2);
    s = count_two_chunks("a called at 09:00:00 on 01-01-93\n", "no call here\n");
    EXPECT_EQ(s.last_date.view(), "01-01-93");
    // The 2 characters after each date (a four-digit year's last two) come with it.
    s = count_two_chunks("a called at 09:00:00 on 01-01-1993\nb called at 09:00:00 on 01-02-1994\n",
                         "c called at 10:00:00 on 01-03-2001\n");
    EXPECT_EQ(s.first_date.view(), "01-01-19");
    EXPECT_EQ(s.first_date_more.view(), "93");
    EXPECT_EQ(s.last_date.view(), "01-03-20");
    EXPECT_EQ(s.last_date_more.view(), "01");
    s = count_two_chunks("a called at 09:00:00 on 01-01-1993\n", "c called at 10:00:00 on 01-03-93\n");
    EXPECT_EQ(s.first_date_more.view(), "93");
    EXPECT_EQ(s.last_date_more.view(), "");

    // The speed class carries over: the second chunk's samples before its own connect go
    // to the first chunk's class, those after it to its own.
    s = count_two_chunks("at 2400 baud\n", "Z bps  300 cps\nat 9600 bps\nZ bps 1000 cps\n");
    EXPECT_EQ(s.rate_2400, (rate_class{300, 1, 300, 300}));
    EXPECT_EQ(s.rate_9600, (rate_class{1000, 1, 1000, 1000}));
    EXPECT_EQ(s.speed_class, speed_class::s9600);
    // ... and with no class before it, nothing is sampled.
    s = count_two_chunks("at 4800 baud\n", "Z bps  300 cps\nz bps  100 cps\n");
    EXPECT_EQ(s.rate_2400, rate_class{});
    EXPECT_EQ(s.rate_1200, rate_class{});
    EXPECT_EQ(s.speed_class, speed_class::none);
    // Within a line the setting phrase last in table order wins: 2400 bps after 14400 baud.
    s = count_two_chunks("at 1200 baud, at 2400 bps, at 14400 baud\n", "Z bps  400 cps\n");
    EXPECT_EQ(s.speed_class, speed_class::s2400);
    EXPECT_EQ(s.rate_2400.samples, 1u);
    // Samples of one class from both chunks: the average of them all.
    s = count_two_chunks("at 9600 baud\nZ bps  600 cps\n", "Z bps  901 cps\n");
    EXPECT_EQ(s.rate_9600, (rate_class{901, 2, 1501, 750}));

    // Counters add modulo 2^32, as counting one line at a time wraps them.
    call_stats near_wrap;
    near_wrap.counts[counter::downloads] = INT_MAX;
    near_wrap.counts[counter::uploads] = -1;
    s = count_two_chunks("Downloaded\n", "Downloaded\nUploaded\n", near_wrap);
    EXPECT_EQ(s.counts[counter::downloads], INT_MIN + 1);
    EXPECT_EQ(s.counts[counter::uploads], 0);
    EXPECT_EQ(s.line_number, 4);

    // A Ctrl-Z ends the text: the chunks after it are not counted.
    s = count_two_chunks("CALLER #1\n\x1a\n", "CALLER #2\n");
    EXPECT_EQ(s.counts[counter::callers], 1);
    EXPECT_EQ(s.caller_number.view(), "1");
}

}  // namespace
}  // namespace talvor
