// The terminal goes away in the middle of a scan: the line drops (the pseudo-terminal is
// closed, which hangs up the program's session) or SIGHUP arrives on its own. The program
// ends, hands back the terminal's modes where the terminal is still there, and leaves no
// temporary file; earlier display files stay as they were, unless SIGHUP is ignored
// (as under nohup), in which case the run goes on to write them.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace testing;

constexpr int end_limit_ms = 10000;

std::string calls(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "CALLER #" + std::to_string(i) + "\r\nDownloaded X.ZIP\r\n";
    return text;
}

struct board {
    temp_dir dir;
    const std::string earlier_plain = "earlier plain bulletin\r\n";
    const std::string earlier_ansi = "earlier ANSI bulletin\r\n";

    board() {
        write_file(dir / "B.BBS", earlier_plain);
        write_file(dir / "B.CLR", earlier_ansi);
    }
    pty_options options() const { return pty_options{{dir.str(), dir / "B"}, {}, 0, false, {}}; }
    bool earlier_files_untouched() const {
        return read_file(dir / "B.BBS") == earlier_plain && read_file(dir / "B.CLR") == earlier_ansi;
    }
};

// Started with P typed ahead: the scan pauses on line 1 and waits for a key in raw mode.
void wait_for_the_pause(pty_program& program) {
    ASSERT_TRUE(program.wait_for_output("Press any key", end_limit_ms)) << "no status screen";
    ASSERT_FALSE(program.ended) << program.how_it_ended();
    ASSERT_EQ(program.modes_now().c_lflag & ICANON, 0u) << "the keyboard is not in raw mode";
}

TEST(HangUp, AClosedTerminalEndsAPausedScan) {
    board b;
    write_file(b.dir / "CALLERS.LOG", calls(200));
    pty_options options = b.options();
    options.typeahead = "p";
    pty_program program(options);
    wait_for_the_pause(program);
    program.hang_up();
    ASSERT_TRUE(program.pump(end_limit_ms)) << "the program did not end when its terminal closed";
    EXPECT_TRUE(program.killed_by(SIGHUP)) << program.how_it_ended();
    EXPECT_TRUE(b.earlier_files_untouched());
    EXPECT_EQ(temporaries_in(b.dir.str()), std::vector<std::string>{});
}

TEST(HangUp, SighupWhileTheTerminalStaysHandsBackItsModes) {
    board b;
    write_file(b.dir / "CALLERS.LOG", calls(200));
    pty_options options = b.options();
    options.typeahead = "p";
    pty_program program(options);
    wait_for_the_pause(program);
    ::kill(program.pid, SIGHUP);
    ASSERT_TRUE(program.pump(end_limit_ms)) << "the program did not end on SIGHUP";
    EXPECT_TRUE(program.killed_by(SIGHUP)) << program.how_it_ended();
    EXPECT_TRUE(same_modes(program.modes_before, program.modes_now())) << "the terminal was left raw";
    EXPECT_TRUE(b.earlier_files_untouched());
    EXPECT_EQ(temporaries_in(b.dir.str()), std::vector<std::string>{});
}

// Under nohup the hang-up is no signal: the keyboard reads end of input, which ends the
// pause, and the run finishes without its terminal.
TEST(HangUp, WithSighupIgnoredAClosedTerminalEndsThePauseAndTheRunFinishes) {
    board b;
    write_file(b.dir / "CALLERS.LOG", calls(200));
    pty_options options = b.options();
    options.typeahead = "p";
    options.hangup_ignored = true;
    pty_program program(options);
    wait_for_the_pause(program);
    program.hang_up();
    ASSERT_TRUE(program.pump(end_limit_ms)) << "the program hangs without its terminal";
    EXPECT_TRUE(program.exited_with(0)) << program.how_it_ended();
    EXPECT_EQ(callers_written(b.dir / "B.BBS"), 200);
    display_lines(b.dir / "B.CLR");
    EXPECT_EQ(temporaries_in(b.dir.str()), std::vector<std::string>{});
}

// The log is a pipe the test keeps feeding, so the program is busy reading and painting
// lines, not waiting for a key, when the line drops.
TEST(HangUp, AClosedTerminalEndsABusyScan) {
    board b;
    const std::string log = b.dir / "CALLERS.LOG";
    ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
    const int feed = ::open(log.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    pty_program program(b.options());
    const std::string lines = calls(100);
    auto feed_for = [&](int ms) {
        for (int waited = 0; waited < ms && !program.ended; waited += 10) {
            [[maybe_unused]] ssize_t n = ::write(feed, lines.data(), lines.size());
            program.pump(10);
        }
    };
    feed_for(500);
    ASSERT_FALSE(program.ended) << program.how_it_ended();
    ASSERT_NE(program.output.find("Press any key"), std::string::npos) << "no status screen";
    program.hang_up();
    feed_for(end_limit_ms);
    ::close(feed);
    ASSERT_TRUE(program.pump(1000)) << "the program did not end when its terminal closed";
    EXPECT_TRUE(program.killed_by(SIGHUP)) << program.how_it_ended();
    EXPECT_TRUE(b.earlier_files_untouched());
    EXPECT_EQ(temporaries_in(b.dir.str()), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvor
