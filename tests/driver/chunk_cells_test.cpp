// The merge of screen traces, one case at a time: a log of two chunks, cut where a cell
// that keeps traces of earlier writes is written on both sides, counted by two threads.
// The screen is the one that painting every line one after another leaves, and the cell
// shows what the case says. The counts are chunk_counts_test.cpp's.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/scan_runs.h"
#include "screen/cell_map.h"
#include "screen/screen_text.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::screen_dump;
using testing::screen_text;
using testing::temp_dir;
using testing::write_file;

// `count` copies of a line.
std::string lines(int count, const std::string& line) {
    std::string text;
    for (int k = 0; k < count; ++k) text += line + "\n";
    return text;
}

TEST(ChunkCells, EachTracedCellOverTheCut) {
    const struct cells_case {
        const char* what;
        std::string first, second;  // the two chunks; the first ends with a line feed
        screen_cell cell;
        const char* shown;
    } cases[] = {
        {"a shorter caller number keeps the tail of the longer one", "CALLER #12345678\n", "CALLER #9\n",
         cells::caller_number, "92345678      "},
        {"no caller line in the second chunk", "CALLER #12345678\n", "Downloaded\n", cells::caller_number,
         "12345678      "},
        {"a caller line in the second chunk only", "Downloaded\n", "CALLER #77\n", cells::caller_number,
         "77            "},
        {"a call without a date keeps the date before it",
         "A called at 10:00:00 on 01-05-93\n", "B called at 11:30:00\n", cells::last_date, "01-05-93 "},
        {"a call's time over the time before it", "A called at 10:00:00 on 01-05-93\n",
         "B called at 11:30:00\n", cells::last_time, "11:30:00 "},
        {"a shorter door line keeps the tail of the longer one", "Executed Door B by A LONG NAME\n",
         "Executed Door K\n", cells::door_line_area, "Executed Door K by A LONG NAME         "},
        {"the rate line from every chunk's samples, the second's before its connect in the first's class",
         "at 2400 baud\nZ bps  400 cps\n", "Z bps  300 cps\nat 9600 bps\nZ bps 1000 cps\n", cells::rate_line,
         "BPS:avg/max ■ 1200:0/0 ■ 2400:350/400 ■ 9600:1000/1000 ■ 14400:0/0              "},
        {"the averages over a span that changes in the second chunk", lines(120, "CALLER #5 called at 10:00:00 on 01-01-94"),
         "CALLER #6 called at 10:00:00 on 01-03-94\n", cells::calls_per_day, "60    "},
        {"averages of five digits that lose one keep its tail",
         lines(10'050, "CALLER #5 called at 10:00:00 on 01-01-94"),
         "CALLER #6 called at 10:00:00 on 01-03-94\nDownloaded\n",
         cells::calls_per_day, "50250 "},
        {"the second chunk's first line changes the date", "CALLER #5 called at 10:00:00 on 01-01-94\nDownloaded\n",
         "CALLER #6 called at 10:00:00 on 01-02-94\n", cells::calls_per_day, "2     "},
    };
    for (const cells_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string log = c.first + c.second;
        write_file(dir / "CALLERS.LOG", log);
        const testing::counted expected = testing::count_line_by_line(log);
        const std::optional<testing::counted> got = testing::count_with_threads(
            dir.str(), static_cast<std::int64_t>(log.size()), 2, static_cast<std::int64_t>(c.first.size()));
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(screen_text(got->model, c.cell.row, c.cell.left, c.cell.right), c.shown);
        EXPECT_EQ(screen_dump(got->model), screen_dump(expected.model));
    }
}

}  // namespace
}  // namespace talvor
