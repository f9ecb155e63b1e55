// The progress percentage and bar of row 23 and the free-memory readout of row 24.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "record/call_stats.h"
#include "screen/plain_readouts.h"
#include "screen/progress.h"
#include "screen/screen_text.h"
#include "screen/status_screen.h"

namespace talvor {
namespace {

using testing::screen_attrs;
using testing::screen_text;

std::uint64_t fake_free_memory = 0;
std::uint64_t fake_memory() { return fake_free_memory; }

// A console showing the static screen, with a free-memory figure the test sets.
struct painted_screen {
    console con;
    call_stats stats;
    painted_screen() {
        con.memory = fake_memory;
        draw_banner(con);
        _setcursortype(con, no_cursor);
        draw_status_screen(con);
    }
};

std::string bar_of(int shaded) {
    std::string bar;
    for (int k = 1; k <= 50; ++k) bar += k <= shaded ? "▓" : "■";
    return bar;
}

struct progress_case {
    std::int64_t length;
    std::int64_t position;
    std::int32_t percent;
    const char* text;  // columns 60 to 64
    int shaded;        // bar cells drawn
};

TEST(Progress, PercentageAndBarFromThePosition) {
    const progress_case cases[] = {
        {1000, 5, 0, "  0% ", 0},
        {1000, 19, 1, "  1% ", 0},
        {1000, 20, 2, "  2% ", 1},
        {1000, 39, 3, "  3% ", 1},
        {1000, 420, 42, " 42% ", 21},
        {1000, 999, 99, " 99% ", 49},
        {1000, 1000, 100, "100% ", 50},
        // One short line is the whole log.
        {12, 12, 100, "100% ", 50},
        // Past the 32-bit product: a log of 3 GB.
        {3'000'000'000, 1'500'000'000, 50, " 50% ", 25},
        {3'000'000'000, 2'999'999'999, 99, " 99% ", 49},
        // A log that grew while it was read, or that was empty when its length was taken.
        {1000, 1500, 100, "100% ", 50},
        {0, 80, 100, "100% ", 50},
        // A position the stream could not tell.
        {1000, -1, 0, "  0% ", 0},
    };
    for (const progress_case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + ", position " + std::to_string(c.position));
        painted_screen s;
        const screen_model before = s.con.model;
        s.stats.log_length = c.length;
        EXPECT_EQ(progress_percent(c.position, c.length), c.percent);
        show_progress(s.con, progress_percent(c.position, s.stats.log_length));

        EXPECT_EQ(screen_text(s.con.model, 23, 60, 64), c.text);
        EXPECT_EQ(screen_text(s.con.model, 23, 6, 55), bar_of(c.shaded));
        EXPECT_EQ(screen_attrs(s.con.model, 23), std::string(80, '.'));
        // The frame of the bar and every other row stay as painted.
        EXPECT_EQ(screen_text(s.con.model, 23, 1, 5), "    ┤");
        EXPECT_EQ(screen_text(s.con.model, 23, 56, 59), "├   ");
        EXPECT_EQ(screen_text(s.con.model, 23, 65, 80), "Complete        ");
        for (int row = 1; row <= screen_rows; ++row) {
            if (row == 23) continue;
            EXPECT_EQ(screen_text(s.con.model, row), screen_text(before, row)) << row;
        }
    }
}

TEST(Progress, PercentageIsExactAtEveryPosition) {
    // Rising, then falling, then jumping about: every byte position of logs of a few lengths.
    painted_screen s;
    for (std::int64_t length : {1, 2, 7, 99, 100, 101, 1030, 12345}) {
        s.stats.log_length = length;
        std::vector<std::int64_t> positions;
        for (std::int64_t p = -2; p <= length + 2; ++p) positions.push_back(p);
        for (std::int64_t p = length + 2; p >= -2; --p) positions.push_back(p);
        for (std::int64_t i = 0; i <= length + 4; ++i) positions.push_back((i * 7919) % (length + 5) - 2);
        for (std::int64_t position : positions) {
            const std::int64_t exact = std::clamp<std::int64_t>(position * 100 / length, 0, 100);
            ASSERT_EQ(progress_percent(position, length), exact) << "length " << length << ", position " << position;
        }
    }
}

TEST(Progress, ScanStoppedByCtrlZStaysBelowOneHundred) {
    // Ten lines of 100 bytes, then a Ctrl-Z and 30 bytes that are never read.
    painted_screen s;
    s.stats.log_length = 1030;
    std::int32_t percent = 0;
    for (std::int64_t position = 100; position <= 1000; position += 100) {
        percent = progress_percent(position, s.stats.log_length);
        show_progress(s.con, percent);
    }
    EXPECT_EQ(percent, 97);
    EXPECT_EQ(screen_text(s.con.model, 23, 60, 63), " 97%");
    EXPECT_EQ(screen_text(s.con.model, 23, 6, 55), bar_of(48));
}

TEST(Progress, NothingIsErasedWhenThePercentageFalls) {
    // A log rewritten from the start while it is read: the bar keeps what it reached.
    painted_screen s;
    s.stats.log_length = 1000;
    show_progress(s.con, progress_percent(800, s.stats.log_length));
    show_progress(s.con, progress_percent(50, s.stats.log_length));
    EXPECT_EQ(screen_text(s.con.model, 23, 60, 63), "  5%");
    EXPECT_EQ(screen_text(s.con.model, 23, 6, 55), bar_of(40));
}

struct memory_case {
    std::uint64_t bytes;
    const char* text;  // columns 74 to 80
};

TEST(FreeMemory, ReadoutForms) {
    constexpr std::uint64_t kib = 1024, mib = kib * kib, gib = mib * kib;
    const memory_case cases[] = {
        {0, "0k     "},
        {1023, "0k     "},
        {512 * kib, "512k   "},
        {512 * kib + 1023, "512k   "},
        {9999 * kib + 1023, "9999k  "},
        {10000 * kib, "9M     "},
        {4096 * mib, "4096M  "},
        {10000 * mib - 1, "9999M  "},
        {10000 * mib, "9G     "},
        {64 * gib, "64G    "},
        {9999 * gib, "9999G  "},
    };
    for (const memory_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
        painted_screen s;
        show_free_memory(s.con, c.bytes);
        EXPECT_EQ(screen_text(s.con.model, 24, 74, 80), c.text);
        EXPECT_EQ(screen_text(s.con.model, 24, 1, 73),
                  "Press any key to stop, <P> to pause...                 Available Memory: ");
        EXPECT_EQ(screen_attrs(s.con.model, 24, 74, 80), ".......");
    }
}

TEST(FreeMemory, ShorterFigureLeavesNothingBehind) {
    constexpr std::uint64_t mib = 1024 * 1024;
    const std::uint64_t readings[] = {9999 * mib, 10000 * mib, 9999 * 1024, 512 * 1024, 9999 * mib + 5};
    const char* shown[] = {"9999M ", "9G    ", "9999k ", "512k  ", "9999M "};
    painted_screen s;
    for (std::size_t i = 0; i < std::size(readings); ++i) {
        show_free_memory(s.con, readings[i]);
        EXPECT_EQ(screen_text(s.con.model, 24, 74, 79), shown[i]) << readings[i];
    }
}

void expect_same_model(const screen_model& a, const screen_model& b, int call) {
    for (int row = 1; row <= screen_rows; ++row) {
        if (std::equal(a.cells[row - 1], a.cells[row], b.cells[row - 1])) continue;
        ASSERT_EQ(screen_text(a, row), screen_text(b, row)) << "row " << row << " after call " << call;
        ASSERT_EQ(screen_attrs(a, row), screen_attrs(b, row)) << "row " << row << " after call " << call;
        FAIL() << "row " << row << " differs after call " << call;
    }
    ASSERT_EQ(a.window, b.window) << "after call " << call;
    ASSERT_EQ(a.cursor_x, b.cursor_x) << "after call " << call;
    ASSERT_EQ(a.cursor_y, b.cursor_y) << "after call " << call;
    ASSERT_EQ(a.attr, b.attr) << "after call " << call;
    ASSERT_EQ(a.damaged_rows, b.damaged_rows) << "after call " << call;
}

TEST(Readouts, ModelIsThatOfThePlainRepaintAfterEveryCall) {
    painted_screen fast, plain;
    fast.stats.log_length = plain.stats.log_length = 4'000'000'000;
    std::uint32_t random = 12345;
    auto next = [&random] { return random = random * 1103515245u + 12345u; };
    std::int64_t position = 0;
    std::uint64_t jitter = 0;
    std::int32_t percent = 0;

    for (int call = 0; call < 20000; ++call) {
        position += next() % 800'000;
        if (call == 6000 || call == 11000) position /= 2;  // a log rewritten under the reader
        // From 4 KiB up to 128 GiB and back, the figure changing every seventh call.
        if (call % 7 == 0) jitter = next() % 4096 * 1000;
        const std::uint64_t memory = (std::uint64_t{1} << (12 + (call / 40) % 26)) + jitter;
        if (call % 1500 == 700)  // someone else's attribute, and someone else's paint on the bar
            for (painted_screen* s : {&fast, &plain})
                textattr(s->con, static_cast<std::uint8_t>(9 + call % 5));
        if (call % 1234 == 600)
            for (painted_screen* s : {&fast, &plain}) {
                window(s->con, 20, 23, 21, 23);
                cprintf(s->con, "X");
            }
        fake_free_memory = memory;
        for (painted_screen* s : {&fast, &plain}) s->con.model.damaged_rows = 0;
        percent = progress_percent(position, fast.stats.log_length);
        show_progress(fast.con, percent);
        show_free_memory(fast.con, farcoreleft(fast.con));
        testing::plain_progress(plain.con, plain.stats, position);
        testing::plain_free_memory(plain.con);
        expect_same_model(fast.con.model, plain.con.model, call);
        if (HasFatalFailure()) return;
    }
    // The run went through the whole bar.
    EXPECT_EQ(percent, 100);
}

}  // namespace
}  // namespace talvor
