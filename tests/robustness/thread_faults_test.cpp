// Threads that cannot be started: the run counts and builds its outputs on the threads
// it has, down to none but its own, and writes what a run with every thread writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fault_runs.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace testing;

// The files of a report run, the moment they were made left out.
std::string outputs_of(const temp_dir& dir, const std::string& name) {
    std::string all;
    for (const char* leaf : {".BBS", ".CLR", ".html", ".json", "/days.csv", "/hours.csv", "/speeds.csv",
                             "/callers.csv", "/files.csv", "/local_logons.csv"}) {
        std::string text = read_file(dir / (name + leaf));
        for (const char* stamp : {"\"generated_at\": \"", "<footer>Made by talvor "})
            if (const std::size_t at = text.find(stamp); at != std::string::npos)
                text.erase(at, text.find('\n', at) - at);
        all += std::string(leaf) + "\n" + text;
    }
    return all;
}

TEST(ThreadFaults, ThreadsThatCannotStartLeaveTheFilesOfEveryThread) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    temp_dir dir;
    ASSERT_EQ(shell(dir, std::string("'") + TALVOR_LOG_MAKER + "' --seed 11 --size 5M --days 30 -o gen.log"), 0);
    auto report_run = [&](const std::string& name) {
        std::filesystem::create_directory(dir / name);
        return std::vector<std::string>{TALVOR_BINARY, "--threads", "4", "--report", dir / (name + ".html"),
                                        "--csv", dir / name, "--json", dir / (name + ".json"), dir / "gen.log",
                                        dir / name};
    };
    const program_result all = run_program(report_run("all"), dir);
    ASSERT_EQ(all.status, 0) << all.err;
    const std::string expected = outputs_of(dir, "all");
    // Every thread refused from the first (one thread reads the log and builds every
    // output), or from the third (two threads count; adding up and building the outputs
    // cannot start one).
    for (const char* first_refused : {"1", "3"}) {
        SCOPED_TRACE(std::string("threads refused from start ") + first_refused);
        const std::string name = std::string("refused") + first_refused, trace = dir / (name + ".trace");
        const program_result r = run_program(
            under_strace(trace,
                         {"-f", "-e", "trace=clone,clone3", "-e",
                          std::string("inject=clone,clone3:error=EAGAIN:when=") + first_refused + "+"},
                         report_run(name)),
            dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(trace_shows_injected(trace)) << "no thread was refused";
        EXPECT_EQ(outputs_of(dir, name), expected);
    }
}

}  // namespace
}  // namespace talvor
