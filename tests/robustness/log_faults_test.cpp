// A log that cannot be read whole, a CALLERS.LOG that is a directory, and a log that
// makes the first read wait: the run says so, or waits with its screen painted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/fault_runs.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace testing;

// A read that fails in the middle of the log, read in one piece after another and with
// threads: the counts of part of a log are not bulletins.
TEST(LogFaults, AReadErrorMidLogFailsTheRunAndKeepsTheBulletins) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    temp_dir logs, out, scratch;
    const std::string log = logs / "CALLERS.LOG";
    write_file(log, plain_calls(40000));  // about 3 MB: a dozen blocks, several chunks
    const std::string base = out / "B";
    struct example {
        const char* what;
        std::vector<std::string> tracing;
        const char* threads;
    } examples[] = {
        {"one reader", {"-P", log, "-e", "inject=read:error=EIO:when=3"}, "1"},
        {"four threads", {"-f", "-P", log, "-e", "inject=pread64:error=EIO:when=3"}, "4"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        earlier_files(base);
        const std::string trace = scratch / "trace.txt";
        const program_result r =
            run_program(under_strace(trace, e.tracing, {TALVOR_BINARY, "--threads", e.threads, logs.str(), base}),
                        scratch);
        EXPECT_TRUE(trace_shows_injected(trace)) << "no read failed";
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "Cannot read: \"" + upper(log) + "\"\n");
        EXPECT_EQ(r.err, "talvor: cannot read '" + log + "': Input/output error\n");
        expect_earlier_files(base);
    }
}

TEST(LogFaults, ACallersLogThatIsADirectoryCannotBeOpened) {
    temp_dir logs, out, scratch;
    std::filesystem::create_directory(logs / "CALLERS.LOG");
    const std::string base = out / "B";
    earlier_files(base);
    program_result r = run_program({TALVOR_BINARY, logs.str(), base}, scratch);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Cannot open: \"" + upper(logs / "CALLERS.LOG") + "\"\n");
    EXPECT_EQ(r.err, "talvor: cannot open '" + logs / "CALLERS.LOG" + "': Is a directory\n");
    EXPECT_EQ(read_file(base + ".BBS"), earlier_plain_bulletin);

    // Beside it, the log in another letter case is the one read.
    write_file(logs / "callers.log", plain_calls(7));
    r = run_program({TALVOR_BINARY, logs.str(), base}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(callers_written(base + ".BBS"), 7);
}

// A FIFO with no writer yet, and one whose writer has sent nothing yet: the banner and
// the status screen are on the terminal while the run waits; the log then comes.
TEST(LogFaults, TheScreenIsPaintedBeforeTheLogIsWaitedFor) {
    for (bool writer_first : {false, true}) {
        SCOPED_TRACE(writer_first ? "a writer that has sent nothing" : "no writer");
        temp_dir logs, out;
        const std::string fifo = logs / "CALLERS.LOG";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Read and write ends in one: the program's open finds a writer at once.
        const int held = writer_first ? ::open(fifo.c_str(), O_RDWR | O_CLOEXEC) : -1;
        pty_options options;
        options.args = {logs.str(), out / "B"};
        pty_program program(options);
        EXPECT_TRUE(program.wait_for_output("Calls by Node and Speed", 5000)) << "nothing painted while waiting";
        EXPECT_FALSE(program.ended) << program.how_it_ended();
        const int writer = writer_first ? held : ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::string log = plain_calls(3);
        ASSERT_EQ(::write(writer, log.data(), log.size()), static_cast<ssize_t>(log.size()));
        ::close(writer);
        ASSERT_TRUE(program.pump(10000)) << "the run did not end";
        EXPECT_TRUE(program.exited_with(0)) << program.how_it_ended();
        EXPECT_EQ(callers_written(out / "B.BBS"), 3);
    }
}

}  // namespace
}  // namespace talvor
