// A signal that ends the program (Ctrl-C, a hang-up, a kill) while the display files are
// being written must not leave their temporaries behind: it waits until both files are in
// place, or given up, and then takes effect.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/bulletin_writers.h"
#include "driver/fatal.h"
#include "output/display_files.h"
#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/fault_runs.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace testing;

// Written by the handler and read by the tests, hence volatile sig_atomic_t, a type a signal
// handler may store to. Each test that uses it sets it to 0 before raising, so counts don't carry
// over.
volatile std::sig_atomic_t signals_seen = 0;
void count_signal(int) { signals_seen = signals_seen + 1; }

// While one of these lives, its signal is counted instead of ending the test process; the
// destructor puts back the action saved in before. Declare it ahead of the display_files, so that
// a signal let through as they close or are destroyed still meets the counter.
struct handler_for {
    int sig;
    struct sigaction before {};
    explicit handler_for(int s) : sig(s) {
        struct sigaction mine {};
        mine.sa_handler = count_signal;
        sigemptyset(&mine.sa_mask);
        ::sigaction(sig, &mine, &before);
    }
    ~handler_for() { ::sigaction(sig, &before, nullptr); }
};

TEST(SignalWhileWriting, WaitsUntilTheFilesAreInPlace) {
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(sig));
        temp_dir dir;
        handler_for handler(sig);
        signals_seen = 0;
        call_stats stats;
        stats.day_span = 1;
        {
            display_files files;
            // The result tests true on failure, here and for close_display_files.
            ASSERT_FALSE(open_display_files(files, dir / "B"));
            write_plain_display(stats, files.plain);
            ::raise(sig);
            // raise() returns only after the handler has run if the signal is not blocked, so 0
            // here means that it is pending.
            EXPECT_EQ(signals_seen, 0) << "delivered while the temporaries exist";
            EXPECT_EQ(temporaries_in(dir.str()).size(), 2u);
            write_ansi_display(stats, files.ansi);
            EXPECT_FALSE(close_display_files(files));
            EXPECT_EQ(signals_seen, 1) << "not delivered once the files are in place";
        }
        EXPECT_EQ(temporaries_in(dir.str()), std::vector<std::string>{});
        EXPECT_EQ(display_lines(dir / "B.BBS").size(), 22u);
        EXPECT_EQ(display_lines(dir / "B.CLR").size(), 22u);
    }
}

TEST(SignalWhileWriting, IsDeliveredWhenTheFilesAreGivenUp) {
    temp_dir dir;
    handler_for handler(SIGTERM);
    signals_seen = 0;
    write_file(dir / "B.BBS", "earlier");
    // A directory in the place of B.CLR makes the open fail while B.BBS already has contents to
    // lose.
    std::filesystem::create_directory(dir / "B.CLR");
    {
        display_files files;
        EXPECT_TRUE(open_display_files(files, dir / "B"));
    }
    ::raise(SIGTERM);
    // The raise comes after files is destroyed; a signal mask left blocked would keep the count at
    // 0.
    EXPECT_EQ(signals_seen, 1) << "the ending signals are still held";
    EXPECT_EQ(read_file(dir / "B.BBS"), "earlier");
    EXPECT_EQ(temporaries_in(dir.str()), std::vector<std::string>{});
}

// The real program on a terminal, its disk flushes slowed down by strace so that the
// signal surely comes while the temporaries exist.
TEST(SignalWhileWriting, TheProgramEndsByTheSignalWithItsFilesInPlace) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", "CALLER #1\r\n");
    const std::string strace_log = dir / "strace.txt";
    // The delay is in microseconds: each fsync starts 0.4 s late, which leaves time to look at the
    // directory and send the signal.
    pty_program program(pty_command(under_strace(strace_log, {"-e", "trace=fsync", "-e", "inject=fsync:delay_enter=400000"},
                                                 {TALVOR_BINARY, dir.str(), dir / "B"})));
    // The first flush has begun once strace has logged it.
    for (int waited = 0; waited < 10000 && read_file(strace_log).find("fsync") == std::string::npos; waited += 10)
        program.pump(10);
    ASSERT_FALSE(program.ended) << program.how_it_ended();
    // The loop also gives up after 1000 passes (10000 / 10), so the temporaries are checked before
    // the signal is sent.
    ASSERT_EQ(temporaries_in(dir.str()).size(), 2u) << "not writing the files";
    const pid_t talvor = program.traced_child();
    // kill() with 0 or -1 would signal a whole process group or every process it may reach, this
    // test included.
    ASSERT_GT(talvor, 0);
    ::kill(talvor, SIGTERM);
    ASSERT_TRUE(program.pump(10000)) << "the program did not end";
    // strace logs this only when the signal itself ended the process, so an ordinary exit does not
    // pass.
    EXPECT_NE(read_file(strace_log).find("killed by SIGTERM"), std::string::npos) << read_file(strace_log);
    EXPECT_TRUE(trace_shows_delayed(strace_log)) << "no flush was slowed down";
    EXPECT_TRUE(same_modes(program.modes_before, program.modes_now())) << "the terminal was left raw";
    EXPECT_EQ(temporaries_in(dir.str()), std::vector<std::string>{});
    EXPECT_EQ(display_lines(dir / "B.BBS").size(), 22u);
    EXPECT_EQ(display_lines(dir / "B.CLR").size(), 22u);
}

}  // namespace
}  // namespace talvor
