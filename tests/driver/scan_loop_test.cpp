// The read loop of a whole run against a plain loop that reads the log one byte at a
// time and calls every painter for every line: the same screen model (cells, window,
// cursor, attribute, cursor shape) after every line. This holds the loop's shortcuts
// (line number counted up in place, progress not written again within a percentage)
// to what the painting rules give.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "analysis/calendar.h"
#include "analysis/sample_rate.h"
#include "analysis/scan_line.h"
#include "record/call_stats.h"
#include "driver/line_number.h"
#include "driver/reference_reader.h"
#include "driver/run.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/status_screen.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::temp_dir;
using testing::write_file;

// A free-memory figure that moves every few lines, through all three units.
std::uint64_t memory_calls = 0;
std::uint64_t moving_memory() {
    const std::uint64_t step = memory_calls++ / 23;
    return (std::uint64_t{1} << (14 + step % 24)) + step * 4093;
}

bool same_model(const screen_model& a, const screen_model& b) {
    for (int y = 0; y < screen_rows; ++y)
        for (int x = 0; x < screen_columns; ++x)
            if (!(a.cells[y][x] == b.cells[y][x])) return false;
    return a.window == b.window && a.cursor_x == b.cursor_x && a.cursor_y == b.cursor_y && a.attr == b.attr &&
           a.cursor_visible == b.cursor_visible;
}

std::string describe(const screen_model& m) {
    std::string text;
    for (int row = 1; row <= screen_rows; ++row) text += row_text(m, row) + "\n";
    text += "window " + std::to_string(m.window.left) + "," + std::to_string(m.window.top) + "," +
            std::to_string(m.window.right) + "," + std::to_string(m.window.bottom) + " cursor " +
            std::to_string(m.cursor_x) + "," + std::to_string(m.cursor_y);
    return text;
}

// The plain loop: pieces read by the text-mode rules one byte at a time, every painter
// called for every line. Returns the model after each line.
std::vector<screen_model> plain_scan(const std::string& bytes) {
    std::vector<screen_model> models;
    console con;
    con.memory = moving_memory;
    con.stdout_fd = -1;
    draw_banner(con);
    _setcursortype(con, no_cursor);
    call_stats stats;
    draw_status_screen(con);
    stats.log_length = static_cast<std::int64_t>(bytes.size());
    for (const testing::reference_piece& piece : testing::reference_pieces(bytes)) {
        const std::string& line = piece.text;
        show_progress(con, stats, piece.position);
        select_cell(con, cells::line_number);
        put_decimal(con, stats.line_number);
        bump(stats.line_number);
        scan_line(con, stats, line);
        sample_rate(con, stats, line);
        show_free_memory(con, stats);
        show_daily_averages(con, stats);
        models.push_back(con.model);
    }
    return models;
}

// Holds the model at every line end of the run against the plain loop's.
struct checking_view final : console_view {
    const std::vector<screen_model>* expected = nullptr;
    std::size_t lines = 0;
    std::size_t first_difference = SIZE_MAX;
    std::string difference;
    void present(screen_model& m, bool) override {
        if (lines < expected->size() && first_difference == SIZE_MAX && !same_model(m, (*expected)[lines])) {
            first_difference = lines;
            difference = "run:\n" + describe(m) + "\nplain:\n" + describe((*expected)[lines]);
        }
        ++lines;
    }
    void stdout_written(screen_model&) override {}
};

// Lines of a caller log and lines that are not: phrases, long lines that arrive in
// pieces, carriage returns inside lines, NUL bytes, empty lines.
std::string make_log(unsigned seed, int lines) {
    static const char* const samples[] = {
        "CALLER #", " called at 10:16:01 on 09-01-93", "Connected at 2400 baud using Node 3",
        "Connected at 14400 bps using Node 8", "Error Correction Connection", "ANSI Color Graphics Selected",
        "Downloaded BACKUP53.GIF", "Zmodem D/L BACKUP53.GIF 99352 bytes, 2400 bps: 230 cps",
        "E D/L X.ZIP 1 bytes, 14400 bps: 1600 cps", "Executed Door K", "Executed Door", "Uploaded NEW.ARJ",
        "Read Bulletin No. 8", "Logged off normally", "Minutes used: 8", "LOCAL LOG ON", "msg entered",
    };
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string log;
    for (int i = 0; i < lines; ++i) {
        std::string line = samples[pick(static_cast<int>(std::size(samples)))];
        if (line == "CALLER #") line += std::to_string(pick(100000));
        if (line[0] == ' ') line = "Name Surname" + line.substr(0, line.size() - 2) + std::to_string(10 + pick(20));
        switch (pick(16)) {
        case 0: line = std::string(static_cast<std::size_t>(95 * (1 + pick(2)) + pick(3) - 1), 'x') + line; break;
        case 1: line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()))), 1, '\r'); break;
        case 2: line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()))), 1, '\0'); break;
        case 3: line.clear(); break;
        default: break;
        }
        log += line + (pick(8) == 0 ? "\n" : "\r\n");
    }
    return log;
}

TEST(ScanLoop, EveryLineLeavesTheModelThePlainLoopLeaves) {
    const struct {
        const char* what;
        std::string log;
    } logs[] = {
        {"a caller log with long lines, inner carriage returns and NULs", make_log(11, 3000)},
        {"a short log: a percentage per line or more", make_log(12, 40)},
        {"one line without a line end", "CALLER #12"},
        {"text after a Ctrl-Z is not read", make_log(13, 200) + "\x1a" + make_log(14, 50)},
    };
    for (const auto& l : logs) {
        SCOPED_TRACE(l.what);
        memory_calls = 0;
        const std::vector<screen_model> expected = plain_scan(l.log);
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", l.log);
        console con;
        con.memory = moving_memory;
        con.stdout_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        checking_view view;
        view.expected = &expected;
        con.view = &view;
        memory_calls = 0;
        options opts;
        opts.operands = {dir.str(), dir / "OUT"};
        EXPECT_EQ(run_talvor(con, opts), 0);
        ::close(con.stdout_fd);
        EXPECT_GE(view.lines, expected.size());
        EXPECT_EQ(view.first_difference, SIZE_MAX) << "first at line " << view.first_difference + 1 << "\n"
                                                   << view.difference;
    }
}

// The digits counted up in place against "%d" written the ordinary way, over the
// carries, the lengths, the wrap past the largest number and the numbers below one.
TEST(ScanLoop, LineNumberCountedUpInPlaceIsWhatPutDecimalWrites) {
    const std::int32_t starts[] = {1, 7, 95, 998, 9'990, 99'999'990, 999'999'990, INT_MAX - 5, INT_MIN, -12};
    for (std::int32_t start : starts) {
        console counted, written;
        window(counted, 1, 2, 80, 2);
        cprintf(counted, "Line #: ???????????? after");
        window(written, 1, 2, 80, 2);
        cprintf(written, "Line #: ???????????? after");
        line_number_digits digits;
        std::int32_t value = start;
        for (int step = 0; step < 30; ++step) {
            if (step == 20) textattr(counted, 12), textattr(written, 12);
            show_line_number(counted, digits, value);
            select_cell(written, cells::line_number);
            put_decimal(written, value);
            ASSERT_TRUE(same_model(counted.model, written.model)) << "value " << value << "\n"
                                                                  << describe(counted.model) << "\n"
                                                                  << describe(written.model);
            bump(value);
        }
    }
}

}  // namespace
}  // namespace talvor
