// A caller log that the board changes while it is read: it grows past the length taken
// at start-up, or it is cut short. The scan reads what is there, the progress readout
// stays within 100%, and the display files are written whole.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "driver/run.h"
#include "robustness/run_checks.h"
#include "screen/cell_map.h"
#include "support/fixed_memory.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace testing;

// A keyboard on which no key is ever pressed; each poll (one per line) lets the test
// change the log first.
struct log_changer final : key_source {
    std::function<void(int)> on_poll;
    int polls = 0;
    bool key_waiting() override {
        on_poll(polls++);
        return false;
    }
    int read_key() override { return 0; }
};

std::string calls(int from, int count) {
    std::string text;
    for (int i = from; i < from + count; ++i) text += "CALLER #" + std::to_string(i) + "\r\n";
    return text;
}

struct changing_run {
    temp_dir dir;
    console con;
    log_changer keys;

    int run() {
        con.memory = fixed_memory;
        con.keys = &keys;
        con.stdout_fd = ::open("/dev/null", O_WRONLY);
        options opts;
        opts.operands = {dir.str(), dir / "B"};
        const int status = run_talvor(con, opts);
        ::close(con.stdout_fd);
        return status;
    }
    std::string cell_text(const screen_cell& c) const {
        return row_text(con.model, c.row).substr(static_cast<std::size_t>(c.left - 1),
                                                 static_cast<std::size_t>(c.right - c.left + 1));
    }
};

void append(const std::string& name, const std::string& text) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

TEST(ChangingLog, AGrowingLogIsReadToItsEndAndTheProgressStopsAt100Percent) {
    changing_run r;
    const std::string log = r.dir / "CALLERS.LOG";
    write_file(log, calls(1, 200));
    // One call more for each of the first 5000 lines read: the log is always ahead of the scan.
    r.keys.on_poll = [&](int poll) {
        if (poll < 5000) append(log, calls(1000 + poll, 1));
    };
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(callers_written(r.dir / "B.BBS"), 5200);
    display_lines(r.dir / "B.CLR");
    EXPECT_EQ(r.cell_text(cells::line_number), "5200       ");
    EXPECT_EQ(r.cell_text(cells::percent), "100% ");
    for (int k = 1; k <= cells::progress_cells; ++k) {
        const screen_cell c = cells::progress_cell(k);
        EXPECT_EQ(r.con.model.at(c.left, c.row).ch, 0xB2) << "progress cell " << k;  // ▓
    }
    EXPECT_EQ(temporaries_in(r.dir.str()), std::vector<std::string>{});
}

TEST(ChangingLog, ALogCutShortWhileItIsReadEndsTheScanAtWhatWasRead) {
    changing_run r;
    const std::string log = r.dir / "CALLERS.LOG";
    write_file(log, calls(100000, 40000));  // 440 KB: more than the reader takes at once
    r.keys.on_poll = [&](int poll) {
        if (poll == 10) {
            ASSERT_EQ(::truncate(log.c_str(), 0), 0);
        }
    };
    EXPECT_EQ(r.run(), 0);
    const long callers = callers_written(r.dir / "B.BBS");
    EXPECT_GT(callers, 10);
    EXPECT_LT(callers, 40000);
    display_lines(r.dir / "B.CLR");
    EXPECT_EQ(temporaries_in(r.dir.str()), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvor
