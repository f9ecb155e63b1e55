// The real program replacing its bulletins while system calls fail under it (strace's
// fault injection), while it is killed between two steps, and while another run works
// on the same files: a failure leaves both earlier files as they were, a success both
// new ones, and whatever a dead run left is finished by the next run.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/fault_runs.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace talvor {
namespace {

using namespace testing;

// A log directory, the bulletins a clean run writes from it, and earlier bulletins in
// the output directory.
struct fixture {
    temp_dir scratch, logs_a, logs_b, reference, out;
    std::string base = out / "STATS";
    std::string a_bbs, a_clr, b_bbs, b_clr;

    fixture() {
        write_file(logs_a / "CALLERS.LOG", plain_calls(3));
        write_file(logs_b / "CALLERS.LOG", plain_calls(5));
        EXPECT_EQ(run_program({TALVOR_BINARY, logs_a.str(), reference / "A"}, scratch).status, 0);
        EXPECT_EQ(run_program({TALVOR_BINARY, logs_b.str(), reference / "B"}, scratch).status, 0);
        a_bbs = read_file(reference / "A.BBS");
        a_clr = read_file(reference / "A.CLR");
        b_bbs = read_file(reference / "B.BBS");
        b_clr = read_file(reference / "B.CLR");
        EXPECT_NE(a_bbs, b_bbs);
        earlier_files(base);
    }
    std::vector<std::string> talvor(const temp_dir& logs) const { return {TALVOR_BINARY, logs.str(), base}; }
    // The program under strace, with the trace in `trace_file`.
    std::vector<std::string> traced(const std::vector<std::string>& injections, const temp_dir& logs) const {
        std::vector<std::string> options{"-f"};
        for (const std::string& i : injections) {
            if (i.rfind("path=", 0) == 0)
                options.insert(options.end(), {"-P", i.substr(5)});  // only the calls on that file
            else
                options.insert(options.end(), {"-e", i});
        }
        return under_strace(trace_file(), options, talvor(logs));
    }
    std::string trace_file() const { return scratch / "trace.txt"; }
    // Which bulletins stand: "A", "B" (a clean run's from either log), "earlier", or "other".
    std::string bbs() const { return which(read_file(base + ".BBS"), a_bbs, b_bbs, earlier_plain_bulletin); }
    std::string clr() const { return which(read_file(base + ".CLR"), a_clr, b_clr, earlier_ansi_bulletin); }
    static std::string which(const std::string& text, const std::string& a, const std::string& b,
                             const std::string& earlier) {
        return text == a ? "A" : text == b ? "B" : text == earlier ? "earlier" : "other";
    }
};

// Every name a C library may give each call (arm64 has only the *at forms).
const std::string renames = "rename,renameat,renameat2";
const std::string links = "link,linkat";
const std::string unlinks = "unlink,unlinkat";

struct injection_case {
    const char* what;
    std::vector<std::string> injections;
    bool written;            // the run succeeds, both files new; else it fails, both as they were
    const char* also_said;   // on standard error, or ""
};

TEST(ReplacementFaults, EitherBothFilesAreNewOrBothAreAsTheyWere) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    const injection_case cases[] = {
        {"the second rename failing", {"inject=" + renames + ":error=EIO:when=2"}, false, "cannot write"},
        {"every rename after the first failing: the first file's earlier file is put back",
         {"inject=" + renames + ":error=EIO:when=2+"}, false, "cannot write"},
        {"a file system without hard links", {"inject=" + links + ":error=EPERM"}, true, ""},
        {"no hard links, the second file's rename failing",
         {"inject=" + links + ":error=EPERM", "inject=" + renames + ":error=EIO:when=4"}, false, "cannot write"},
        {"no kept earlier file can be removed", {"inject=" + unlinks + ":error=EIO"}, true, "cannot remove"},
        {"the last look at the ANSI file's place before the renames failing",
         {"path=STATS.CLR", "inject=newfstatat,statx:error=EIO:when=4"}, false, "Input/output error"},
    };
    for (const injection_case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture f;
        const program_result r = run_program(f.traced(c.injections, f.logs_a), f.scratch);
        EXPECT_TRUE(trace_shows_injected(f.trace_file())) << "no call failed";
        if (c.written) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(f.bbs(), "A");
            EXPECT_EQ(f.clr(), "A");
        } else {
            EXPECT_EQ(r.status, 255) << r.err;
            EXPECT_NE(r.out.find("Cannot write: \""), std::string::npos) << r.out;
            EXPECT_EQ(f.bbs(), "earlier");
            EXPECT_EQ(f.clr(), "earlier");
        }
        EXPECT_NE(r.err.find(c.also_said), std::string::npos) << r.err;
        // The next run leaves nothing behind, whatever this one had to leave.
        EXPECT_EQ(run_program(f.talvor(f.logs_b), f.scratch).status, 0);
        EXPECT_EQ(f.bbs(), "B");
        EXPECT_EQ(f.clr(), "B");
        EXPECT_EQ(temporaries_in(f.out.str()), std::vector<std::string>{});
    }
}

// Killed between putting the first file in place and the second: until the next run,
// the new plain bulletin stands beside the earlier ANSI one. The next run finishes the
// pair before anything else, even when it then fails itself.
TEST(ReplacementFaults, AKillBetweenTheRenamesIsFinishedByTheNextRun) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    fixture f;
    const program_result killed =
        run_program(f.traced({"inject=" + renames + ":signal=SIGKILL:when=2"}, f.logs_a), f.scratch);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_EQ(f.bbs(), "A");
    EXPECT_EQ(f.clr(), "earlier");
    const program_result next = run_program(f.talvor(f.logs_b), f.scratch, 1024);  // ulimit -f 1
    EXPECT_EQ(next.status, 255);
    EXPECT_NE(next.out.find("Cannot write: \""), std::string::npos) << next.out;
    EXPECT_EQ(f.bbs(), "A");
    EXPECT_EQ(f.clr(), "A");
    EXPECT_EQ(temporaries_in(f.out.str()), std::vector<std::string>{});
}

TEST(ReplacementFaults, TemporariesOfAKilledRunAreRemovedByTheNextRun) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    fixture f;
    const program_result killed = run_program(f.traced({"inject=fsync:signal=SIGKILL:when=1"}, f.logs_a), f.scratch);
    EXPECT_EQ(killed.status, 128 + SIGKILL);
    EXPECT_EQ(temporaries_in(f.out.str()).size(), 2u);
    EXPECT_EQ(f.bbs(), "earlier");
    EXPECT_EQ(f.clr(), "earlier");
    EXPECT_EQ(run_program(f.talvor(f.logs_b), f.scratch).status, 0);
    EXPECT_EQ(f.bbs(), "B");
    EXPECT_EQ(f.clr(), "B");
    EXPECT_EQ(temporaries_in(f.out.str()), std::vector<std::string>{});
}

// Two overlapping runs on one base (two cron jobs): the first is stopped between its two
// renames (just after the first), holding the set's lock; the second is seen waiting for
// the lock (refused the same lock file twice); once the first goes on, the second's pair
// is what stays.
TEST(ReplacementFaults, OverlappingRunsOnOneBaseLeaveOnePair) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    fixture f;
    const std::string first_trace = f.scratch / "first.txt", second_trace = f.scratch / "second.txt";
    const program_run first = start_program(
        under_strace(first_trace, {"-e", "trace=" + renames, "-e", "inject=" + renames + ":signal=SIGSTOP:when=1"},
                     f.talvor(f.logs_a)),
        f.scratch);
    ASSERT_TRUE(wait_until([&] { return read_file(first_trace).find("stopped by SIGSTOP") != std::string::npos; },
                           std::chrono::seconds(30)))
        << "the first run did not stop between its renames:\n" << read_file(first_trace);
    EXPECT_EQ(f.bbs(), "A");
    EXPECT_EQ(f.clr(), "earlier");
    const program_run second = start_program(under_strace(second_trace, {"-e", "trace=flock"}, f.talvor(f.logs_b)),
                                             f.scratch);
    // The most times one lock file was refused ("flock(9, LOCK_EX|LOCK_NB) = -1 EAGAIN").
    auto refusals = [&] {
        std::map<std::string, int> by_file;
        std::istringstream trace(read_file(second_trace));
        int most = 0;
        for (std::string line; std::getline(trace, line);)
            if (line.rfind("flock(", 0) == 0 && line.find("= -1 EAGAIN") != std::string::npos)
                most = std::max(most, ++by_file[line.substr(6, line.find(',') - 6)]);
        return most;
    };
    const bool second_waited = wait_until([&] { return refusals() >= 2; }, std::chrono::seconds(30));
    ::kill(child_that_ran_exec(first.pid), SIGCONT);
    EXPECT_TRUE(second_waited) << "the second run was not seen waiting for the lock:\n" << read_file(second_trace);
    const program_result first_result = finish_program(first);
    const program_result second_result = finish_program(second);
    EXPECT_EQ(first_result.status, 0) << first_result.err;
    EXPECT_EQ(second_result.status, 0) << second_result.err;
    EXPECT_EQ(f.bbs(), "B");
    EXPECT_EQ(f.clr(), "B");
    EXPECT_EQ(temporaries_in(f.out.str()), std::vector<std::string>{});
}

// A lock held for longer than a run waits: it says why it cannot, and changes nothing.
TEST(ReplacementFaults, ALockHeldTooLongIsReported) {
    fixture f;
    const int lock = ::open((f.out / ".STATS.BBS.talvor-lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const program_result r = run_program(f.talvor(f.logs_a), f.scratch);
    ::close(lock);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("Cannot open: \"" + upper(f.base) + ".BBS\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("cannot lock '" + f.out.str() + "/.STATS.BBS.talvor-lock'"), std::string::npos) << r.err;
    EXPECT_EQ(f.bbs(), "earlier");
    EXPECT_EQ(f.clr(), "earlier");
    EXPECT_EQ(temporaries_in(f.out.str()), std::vector<std::string>{});
}

}  // namespace
}  // namespace talvor
