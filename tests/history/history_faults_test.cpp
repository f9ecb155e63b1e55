// The store through faults: a run killed at any write, sync or removal leaves the store
// it found or the one it would have made, never a mix; a second writer fails with the
// reason; a reader in the middle of a run sees the last commit.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "history/history_runs.h"
#include "support/fault_runs.h"
#include "support/tmux_pane.h"

namespace talvor::testing {
namespace {

// The run is killed at the n-th call of each system call that changes a file, n = 1, 2, ...
// until the run gets through them all. After each kill the store, once its journal is
// rolled back (by --check, which finds it sound), is the old store or the new one, and a
// run again makes it the new one.
TEST(HistoryFaults, AKillAtEveryStepLeavesTheOldStoreOrTheNew) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    temp_dir dir;
    const std::string log = generated_log(dir, 13, "30K");
    const std::size_t half = line_ends(log)[line_ends(log).size() / 2];
    write_file(dir / "CALLERS.LOG", log.substr(0, half));
    ASSERT_EQ(run_binary(dir, "--history old.db CALLERS.LOG N").status, 0);
    const std::string old_store = store_dump(dir / "old.db");
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_EQ(shell(dir, "cp old.db new.db"), 0);
    ASSERT_EQ(run_binary(dir, "--history new.db CALLERS.LOG N").status, 0);
    const std::string new_store = store_dump(dir / "new.db");
    ASSERT_NE(old_store, new_store);

    int kills = 0, old_seen = 0, new_seen = 0;
    // Each call with every variant of it (a name the processor lacks, '?', is passed over).
    for (const char* call : {"?pwrite64,?pwritev,?pwritev2", "?write,?writev", "?fdatasync", "?fsync", "?unlink,?unlinkat",
                             "?rename,?renameat,?renameat2", "?open,?openat,?openat2"}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(n));
            ASSERT_EQ(shell(dir, "rm -f s.db* && cp old.db s.db"), 0);
            const std::string trace = dir / "trace";
            const program_result r =
                run_program(under_strace(trace,
                                         {"-f", "-e", "trace=" + std::string(call), "-e",
                                          "inject=" + std::string(call) + ":signal=SIGKILL:when=" + std::to_string(n)},
                                         {TALVOR_BINARY, "--history", dir / "s.db", dir / "CALLERS.LOG", dir / "N"}),
                            dir);
            // strace ends as its tracee did: 128 + SIGKILL when the kill came.
            if (r.status != 128 + SIGKILL) {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(store_dump(dir / "s.db"), new_store);
                break;
            }
            EXPECT_TRUE(trace_shows_killed(trace)) << "killed, but not at a traced call";
            ++kills;
            const binary_run check = run_binary(dir, "--history s.db --check");
            EXPECT_EQ(check.status, 0) << check.err;
            const std::string after = store_dump(dir / "s.db");
            EXPECT_TRUE(after == old_store || after == new_store);
            old_seen += after == old_store;
            new_seen += after == new_store;
            EXPECT_EQ(run_binary(dir, "--history s.db CALLERS.LOG N").status, 0);
            EXPECT_EQ(store_dump(dir / "s.db"), new_store);
        }
    }
    // The kills fell before the commit and after it.
    EXPECT_GT(kills, 10);
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
}

struct held_store {
    sqlite3* db = nullptr;
    explicit held_store(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~held_store() { sqlite3_close(db); }
    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::int64_t number(const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::int64_t n = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return n;
    }
};

// While another process writes the store, a run waits --history-wait seconds, then fails
// with the reason before reading its log, writing nothing.
TEST(HistoryFaults, ASecondWriterWaitsThenFailsWithTheReason) {
    temp_dir dir;
    generated_log(dir, 14, "20K");
    ASSERT_EQ(run_binary(dir, "--history b.db gen14.log N").status, 0);
    const std::string before = store_dump(dir / "b.db");
    held_store writer(dir / "b.db");
    ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE"));
    const auto start = std::chrono::steady_clock::now();
    const binary_run second = run_binary(dir, "--history b.db --history-wait 1 gen14.log M");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(second.status, 255);
    EXPECT_EQ(second.err, "talvor: cannot use the history 'b.db': another run is writing it (still busy after 1 s)\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "M.BBS"));
    ASSERT_TRUE(writer.exec("ROLLBACK"));
    EXPECT_EQ(store_dump(dir / "b.db"), before);
}

// A dashboard reading while the nightly run writes sees the store as the last commit
// left it; the run waits for the reader to finish (its busy wait), then commits.
TEST(HistoryFaults, AReaderDuringARunSeesTheLastCommit) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    temp_dir dir;
    const std::string log = generated_log(dir, 15, "40K");
    const std::size_t half = line_ends(log)[line_ends(log).size() / 2];
    write_file(dir / "CALLERS.LOG", log.substr(0, half));
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N").status, 0);
    const std::int64_t old_calls = store_number(dir / "b.db", "SELECT sum(calls) FROM day_counts");
    write_file(dir / "CALLERS.LOG", log);

    held_store reader(dir / "b.db");
    ASSERT_TRUE(reader.exec("BEGIN"));
    ASSERT_EQ(reader.number("SELECT sum(calls) FROM day_counts"), old_calls);  // holds its shared lock
    const std::string trace = dir / "trace";
    const program_run run =
        start_program(under_strace(trace, {"-f", "-e", "trace=openat,fcntl"},
                                   {TALVOR_BINARY, "--history", dir / "b.db", dir / "CALLERS.LOG", dir / "N"}),
                      dir);
    // The run has written its journal and waits for the lock it commits under.
    ASSERT_TRUE(wait_until(
        [&] {
            const std::string t = read_file(trace);
            const std::size_t journal = t.find("b.db-journal\", O_RDWR|O_CREAT");
            return journal != std::string::npos && t.find("EAGAIN", journal) != std::string::npos;
        },
        std::chrono::seconds(60)))
        << read_file(trace);
    EXPECT_EQ(reader.number("SELECT sum(calls) FROM day_counts"), old_calls);
    ASSERT_TRUE(reader.exec("COMMIT"));
    const program_result done = finish_program(run);
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_GT(reader.number("SELECT sum(calls) FROM day_counts"), old_calls);
}

}  // namespace
}  // namespace talvor::testing
