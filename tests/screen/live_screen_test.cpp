// The live cells painted from the record: the cells that keep traces of earlier texts,
// counters as wide as their cells and wider, and runs of numbers written since the last
// paint, in the cases that show each rule.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "record/call_stats.h"
#include "screen/live_screen.h"
#include "screen/number_run.h"
#include "screen/plain_readouts.h"
#include "screen/screen_text.h"
#include "screen/status_screen.h"

namespace talvor {
namespace {

using testing::screen_text;

// A status screen with a live screen on it; lines are "counted" by the test, which
// sets the record and says what changed.
struct live_run {
    console con;
    call_stats stats;
    live_screen live;
    explicit live_run(std::int32_t start = 0) {
        con.memory = [] { return std::uint64_t{640} << 10; };
        testing::start_status_screen(con, stats, 1000, start);
        start_live_screen(live, con, stats);
    }
    void line(const line_changes& changes = {}, std::string_view text = "") {
        bump(stats.line_number);
        note_line(live, stats, changes, text);
    }
    void paint() { paint_live_screen(con, live, stats, 500); }
};

TEST(LiveScreen, ShorterTextsLeaveTheTailsOfLongerOnesWrittenBetweenPaints) {
    live_run run;
    line_changes caller;
    caller.caller_number = true;
    line_changes door;
    door.door_line = true;
    run.stats.caller_number.assign("12345678");
    run.line(caller);
    run.line(door, "Executed Door B by A LONG NAME");
    run.stats.caller_number.assign("9");
    run.line(caller);
    run.line(door, "Executed Door K");
    run.paint();  // one paint after all four lines
    EXPECT_EQ(screen_text(run.con.model, 2, 37, 50), "92345678      ");
    EXPECT_EQ(screen_text(run.con.model, 17, 1, 39), "Executed Door K by A LONG NAME         ");
}

TEST(LiveScreen, DoorLinesFollowTheWrappingRuleOfTheirRow) {
    const std::string door = "Executed Door A";
    const struct {
        std::string line;
        std::string row;
    } cases[] = {
        {door, door + std::string(24, ' ')},
        {door + std::string(24, '.'), std::string(39, ' ')},
        {door + std::string(24, '.') + "ABCDEF", "ABCDEF" + std::string(33, ' ')},
        {door + std::string(63, '-'), std::string(39, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        live_run run;
        line_changes changes;
        changes.door_line = true;
        run.line(changes, c.line);
        run.paint();
        EXPECT_EQ(screen_text(run.con.model, 17, 1, 39), c.row);
        EXPECT_EQ(screen_text(run.con.model, 17, 40, 40), "│");
    }
}

// A counter that grew by one from `before`: what its cell shows, painted at once.
TEST(LiveScreen, CountsOfSixCharactersOrMoreWrapInsideTheirCell) {
    const struct {
        std::int32_t before;
        const char* shown;
    } cases[] = {
        {9998, "9999  "},  {9999, "10000 "},   {99998, "99999 "},
        {99999, "      "},    // 100000 fills the cell, which scrolls blank
        {1234566, "7     "},  // 1234567: the seventh character after the blanking
        {-10001, "      "},   // -10000, six characters
        {INT_MAX, "83648 "},  // wraps to -2147483648: 11 characters, the last 5 remain
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        live_run run(c.before);
        bump(run.stats.counts[counter::downloads]);
        run.line();
        run.paint();
        EXPECT_EQ(screen_text(run.con.model, 10, 15, 20), c.shown);
        EXPECT_EQ(screen_text(run.con.model, 10, 21, 33), "Deleted msgs:");  // nothing beyond the cell
    }
}

// Many values written between two paints: what the last of each length left.
TEST(LiveScreen, ARunOfNumbersLeavesWhatWritingEachInTurnLeaves) {
    const struct {
        std::int32_t first, last;
        int step, min_width;
    } runs[] = {
        {1, 123456, 1, 0},         {-99'999, 5, 1, 0},     {INT_MAX - 5, INT_MIN + 5, 1, 0},
        {-12, 12, 1, 4},           {100'005, 99'990, -1, 4}, {INT_MIN + 3, INT_MAX - 3, -1, 4},
        {-1'000'003, -999'990, 1, 0}, {7, 7, 1, 4},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
        console at_once, one_by_one;
        const screen_cell where{5, 3, 10};
        for (console* c : {&at_once, &one_by_one}) {
            window(*c, 1, 3, 80, 3);
            cprintf(*c, "????????????????");
        }
        write_number_run(at_once, where, r.first, r.last, r.step, r.min_width);
        place_after_number(at_once, where, r.last, r.min_width);
        for (std::int32_t v = r.first;; v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) + r.step)) {
            window(one_by_one, where.left, where.row, where.right, where.row);
            cprintf(one_by_one, "%-*d", r.min_width, v);
            if (v == r.last) break;
        }
        EXPECT_EQ(screen_text(at_once.model, 3), screen_text(one_by_one.model, 3));
        EXPECT_EQ(at_once.model.cursor_x, one_by_one.model.cursor_x);
        EXPECT_EQ(at_once.model.window, one_by_one.model.window);
    }
}

// The frame after a paint looks only at the rows whose cells the paint changed: none
// when nothing changed, and only the rows of what did.
TEST(LiveScreen, APaintDamagesOnlyTheRowsItChanged) {
    live_run run;
    line_changes caller;
    caller.caller_number = true;
    run.stats.caller_number.assign("1234");
    run.line(caller);
    run.paint();
    const struct {
        const char* what;
        std::function<void(live_run&)> change;
        std::uint32_t damaged;
    } cases[] = {
        {"nothing", [](live_run&) {}, 0},
        {"a counter", [](live_run& r) { bump(r.stats.counts[counter::uploads]); }, 1u << (cells::uploads.row - 1)},
        {"the same caller number again",
         [&](live_run& r) {
             r.line(caller);
             --r.stats.line_number;  // the line number stays as it was
         },
         0},
        {"another caller number",
         [&](live_run& r) {
             r.stats.caller_number.assign("99");
             r.line(caller);
             --r.stats.line_number;
         },
         1u << (cells::caller_number.row - 1)},
        {"a line", [](live_run& r) { r.line(); }, 1u << (cells::line_number.row - 1)},
    };
    for (const auto& c : cases) {
        run.con.model.damaged_rows = 0;
        c.change(run);
        run.paint();
        EXPECT_EQ(run.con.model.damaged_rows, c.damaged) << c.what;
    }
}

TEST(LiveScreen, NothingIsPaintedBeforeTheFirstLine) {
    live_run run;
    const screen_model before = run.con.model;
    run.paint();
    EXPECT_EQ(testing::screen_text(run.con.model, 23), testing::screen_text(before, 23));
    EXPECT_EQ(run.con.model.window, before.window);
    EXPECT_EQ(run.con.model.cursor_x, before.cursor_x);
}

}  // namespace
}  // namespace talvor
