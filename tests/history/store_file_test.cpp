/*
 * These tests drive a history store through its life on disk: it is made or refused, taken for a
 * run, committed or rolled back, migrated, checked, and read through its views. A store goes
 * through open_store, then begin_store_run, then commit_store_run or roll_back_store_run, and the
 * helper open_and_begin joins the first two. Results are read back on the store's own connection,
 * or through number_of on a second one, which sees only what was committed. Success is an empty
 * string throughout, and a failure is its reason as text, so expectations compare strings.
 */
#include "history/store_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "history/schema.h"
#include "history/store_facts.h"
#include "history/schema_1_fixture.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::temp_dir;
using testing::write_file;

// The user is the effective one, so files the test makes itself pass the owner check. The tests of
// other users set or outdo this value.
store_options as_me(int busy_ms = 2000) {
    store_options o;
    o.user = static_cast<std::uint32_t>(::geteuid());
    o.busy_ms = busy_ms;
    return o;
}

// A store opened and taken for a run: the reason it was refused, or "".
std::string open_and_begin(history_store& store, const std::string& path, const store_options& how = as_me()) {
    // A store that was refused is never begun, and the caller gets the reason of whichever step
    // failed first.
    if (std::string why = open_store(store, path, how); !why.empty()) return why;
    return begin_store_run(store);
}

// Goes straight to SQLite, past the checks of open_store, and makes the file when there is none.
// That is how the tests build databases that open_store must refuse or migrate.
std::string sql_of(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string e = exec_sql(db, sql);
    sqlite3_close(db);
    return e;
}

// Read-only, so that looking at a missing file does not create it. No test here expects -1, so it
// cannot pass for a real count.
std::int64_t number_of(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::int64_t n = query_number(db, sql, -1);
    sqlite3_close(db);
    return n;
}

TEST(StoreFile, ANewStoreIsMarkedAsOursWithItsSchemaAndARollbackJournal) {
    temp_dir dir;
    history_store store;
    ASSERT_EQ(open_and_begin(store, dir / "board.db"), "");
    ASSERT_EQ(commit_store_run(store), "");
    EXPECT_EQ(query_number(store.db.get(), "PRAGMA application_id"), store_application_id);
    EXPECT_EQ(query_number(store.db.get(), "PRAGMA user_version"), store_schema);
    // The journal mode is answered in text, so it is read through a statement and not
    // query_number.
    statement mode(store.db.get(), "PRAGMA journal_mode");
    ASSERT_EQ(mode.step(), SQLITE_ROW);
    EXPECT_EQ(mode.text(0), "delete");
    // SQLite keeps this setting per connection and not in the file, so it has to be asked on the
    // connection open_store made.
    EXPECT_EQ(query_number(store.db.get(), "PRAGMA synchronous"), 2);  // FULL
    // Opened again, it is the same store, begun without being made again.
    store = history_store{};
    EXPECT_EQ(open_and_begin(store, dir / "board.db"), "");
    // Ends the second run with nothing kept. SQLite will not change to or from WAL while a
    // transaction is open.
    roll_back_store_run(store);
    // With --history-wal it keeps a write-ahead log, and without it a rollback journal again.
    for (const bool wal : {true, false}) {
        // The connection before must be gone first: SQLite leaves WAL mode only when no other
        // connection has the file open.
        store = history_store{};
        store_options how = as_me();
        how.wal = wal;
        ASSERT_EQ(open_store(store, dir / "board.db", how), "");
        statement again(store.db.get(), "PRAGMA journal_mode");
        ASSERT_EQ(again.step(), SQLITE_ROW);
        // WAL mode is remembered in the file, so the order true, then false matters: the second
        // turn shows that opening without the option turns it back.
        EXPECT_EQ(again.text(0), wal ? "wal" : "delete");
    }
}

// Files that are not a store of ours, or not to be trusted, are refused with the reason
// and left byte for byte as they were, no journal made beside them.
TEST(StoreFile, BadFilesAreRefusedUntouchedWithTheReason) {
    // One way to spoil a fresh directory: make sets it up, reason is a part of the message that
    // must come back, and name labels a failure.
    struct bad_file {
        const char* name;
        std::function<void(const temp_dir&)> make;
        const char* reason;
    };
    // Most rows spoil board.db itself. Three leave it absent, the two journals and the writable
    // directory, so there the refusal comes from what surrounds the store. The id 1234 is reported
    // in hexadecimal, 0x000004d2.
    const bad_file table[] = {
        {"a text file", [](const temp_dir& d) { write_file(d / "board.db", std::string(200, 'x')); },
         "not an SQLite database"},
        {"a short file", [](const temp_dir& d) { write_file(d / "board.db", "SQLite"); }, "not an SQLite database"},
        {"another application's database",
         [](const temp_dir& d) { sql_of(d / "board.db", "PRAGMA application_id = 1234; CREATE TABLE t (x);"); },
         "another application's database (application_id 0x000004d2)"},
        {"a database with no application id",
         [](const temp_dir& d) { sql_of(d / "board.db", "CREATE TABLE t (x); INSERT INTO t VALUES (1);"); },
         "another application's database"},
        {"a newer schema",
         [](const temp_dir& d) {
             // The application id is the one the schema 1 fixture carries, so only the schema
             // number, 9, is at odds.
             sql_of(d / "board.db", "PRAGMA application_id = 1414288978; PRAGMA user_version = 9; CREATE TABLE t (x);");
         },
         "its schema is 9, newer than this program's"},
        {"a directory", [](const temp_dir& d) { std::filesystem::create_directory(d / "board.db"); }, "is a directory"},
        {"a second link",
         [](const temp_dir& d) {
             // This database has no application id either, yet the reason expected is its link
             // count.
             sql_of(d / "board.db", "CREATE TABLE t (x)");
             ASSERT_EQ(::link((d / "board.db").c_str(), (d / "other").c_str()), 0);
         },
         "it has 2 links"},
        {"a planted journal of another user",
         [](const temp_dir& d) {
             write_file(d / "board.db-journal", "planted");
             ASSERT_EQ(::chown((d / "board.db-journal").c_str(), 4242, 4242), 0);
         },
         "board.db-journal' beside it belongs to another user"},
        {"a journal that is a link",
         [](const temp_dir& d) { ASSERT_EQ(::symlink("/etc/passwd", (d / "board.db-journal").c_str()), 0); },
         "beside it is not a regular file"},
        {"a store of another user",
         [](const temp_dir& d) {
             // The test runs as root, who could read and write this file anyway, so it is the
             // owner that must refuse it and not a failed access.
             write_file(d / "board.db", "");
             ASSERT_EQ(::chown((d / "board.db").c_str(), 4242, 4242), 0);
         },
         "it belongs to another user (uid 4242)"},
        {"another user's link to a store",
         [](const temp_dir& d) {
             sql_of(d / "real.db", "");
             ASSERT_EQ(::symlink("real.db", (d / "board.db").c_str()), 0);
             // lchown changes the link itself. chown would follow it and give away real.db, and
             // the row would then test the wrong owner.
             ASSERT_EQ(::lchown((d / "board.db").c_str(), 4242, 4242), 0);
         },
         "a symbolic link of another user (uid 4242)"},
        {"a directory others may write", [](const temp_dir& d) { ::chmod(d.str().c_str(), 0777); },
         "may be written by other users"},
    };
    // Without root the whole table is skipped, also the rows that need no other user.
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
    for (const bad_file& bad : table) {
        SCOPED_TRACE(bad.name);
        temp_dir dir;
        // A failed ASSERT inside make leaves only make, so the rest of the row still runs.
        bad.make(dir);
        std::string before;
        std::error_code e;
        // The error code keeps a missing board.db from throwing. For a missing file or a
        // directory, before stays empty and is not compared.
        if (std::filesystem::is_regular_file(dir / "board.db", e)) before = read_file(dir / "board.db");
        // Counted after make, so the row's own files are included and one journal left behind
        // would show as one more.
        const auto entries = std::distance(std::filesystem::directory_iterator(dir.path), {});
        history_store store;
        // A store wrongly accepted gives "", in which no reason is found, so that fails here too.
        const std::string why = open_and_begin(store, dir / "board.db");
        EXPECT_NE(why.find(bad.reason), std::string::npos) << why;
        // The connection is closed before the files are compared, so what is measured is what
        // remains after it.
        store = history_store{};
        if (std::filesystem::is_regular_file(dir / "board.db", e)) {
            EXPECT_EQ(read_file(dir / "board.db"), before);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), entries);
    }
}

// A store the run may not write (here: root's, opened by another user) fails at its
// beginning, with the library's reason, and stays as it was.
TEST(StoreFile, AStoreThatCannotBeWrittenFailsAtTheStart) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    temp_dir dir;
    {
        // The scope closes the store before the fork, since an SQLite connection must not be
        // carried into a child process.
        history_store store;
        ASSERT_EQ(open_and_begin(store, dir / "board.db"), "");
        ASSERT_EQ(commit_store_run(store), "");
    }
    ::chmod(dir.str().c_str(), 0755);
    ::chmod((dir / "board.db").c_str(), 0644);
    const std::string before = read_file(dir / "board.db");
    // Giving up root cannot be undone, so a child does it, and the parent stays able to read the
    // store and clear up.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is changed, the process may no longer change its
        // group. Exit code 3 tells this failure from a wrong reason, 1.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        history_store store;
        store_options how = as_me();
        // The store is root's, yet the reason expected is exactly the missing write permission, so
        // a store owned by root must get past the owner check.
        how.user = 65534;
        const std::string why = open_and_begin(store, dir / "board.db", how);
        // The exit code cannot carry the reason, so it is printed. Leaving by _exit then runs none
        // of the destructors or exit handlers the child copied from the parent.
        std::fprintf(stderr, "%s\n", why.c_str());
        ::_exit(why == "it cannot be written by this user: Permission denied" ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code means something only if the child ended by itself. One killed by a signal
    // fails here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(dir / "board.db"), before);
}

// An older store is copied whole first (VACUUM INTO <store>.v1.bak), then migrated in
// the run's transaction: its facts kept, the tables it lacked added, its calls without an
// ending line, the hours of a day of one node that node's (a day of two has no nodes'
// hours: which node took which hour was not kept).
TEST(StoreFile, ASchemaOneStoreIsCopiedThenMigrated) {
    temp_dir dir;
    // Day 8706 has 3 calls, all on node 1, and its hours 18 and 19 hold 2 and 1 of them. Day 8707
    // has 2 calls split between nodes 1 and 2, so its hour 10 cannot be given to either.
    const std::string fixture = std::string(testing::schema_1_fixture) +
                                "INSERT INTO day_hours VALUES (8706, 18, 2), (8706, 19, 1), (8707, 10, 2);"
                                "INSERT INTO day_counts (day, calls, node1, node2) VALUES (8707, 2, 1, 1);";
    ASSERT_EQ(sql_of(dir / "board.db", fixture.c_str()), "");
    history_store store;
    ASSERT_EQ(open_and_begin(store, dir / "board.db"), "");
    ASSERT_EQ(commit_store_run(store), "");
    store = history_store{};
    // The copy must be the store from before the migration: still version 1, and without
    // day_rates.
    EXPECT_EQ(number_of(dir / "board.db.v1.bak", "PRAGMA user_version"), 1);
    EXPECT_EQ(number_of(dir / "board.db.v1.bak", "SELECT calls FROM day_counts WHERE day = 8706"), 3);
    EXPECT_EQ(number_of(dir / "board.db.v1.bak", "SELECT count(*) FROM sqlite_schema WHERE name = 'day_rates'"), 0);
    EXPECT_EQ(number_of(dir / "board.db", "PRAGMA user_version"), store_schema);
    EXPECT_EQ(number_of(dir / "board.db", "SELECT calls FROM day_counts WHERE day = 8706"), 3);
    // A count of 0 and not -1 shows that the table now exists, and is empty because schema 1 kept
    // no rates.
    EXPECT_EQ(number_of(dir / "board.db", "SELECT count(*) FROM day_rates"), 0);
    // The migration also drops an index that the fixture had made.
    EXPECT_EQ(number_of(dir / "board.db", "SELECT count(*) FROM sqlite_schema WHERE name = 'day_callers_name'"), 0);
    EXPECT_EQ(
        number_of(dir / "board.db", "SELECT count(*) FROM pragma_table_info('run_source') WHERE name = 'left_bytes'"),
        1);
    EXPECT_EQ(number_of(dir / "board.db", "SELECT calls FROM callers WHERE name = 'John Doe'"), 3);
    EXPECT_EQ(number_of(dir / "board.db", "SELECT calls FROM day_endings WHERE day = 8706 AND ending = 'no_ending'"),
              3);
    EXPECT_EQ(number_of(dir / "board.db", "SELECT sum(calls) FROM day_endings WHERE day = 8707"), 2);
    // Both rows are of day 8706, checked one by one below. Day 8707 adds none.
    EXPECT_EQ(number_of(dir / "board.db", "SELECT count(*) FROM day_node_hours"), 2);
    EXPECT_EQ(
        number_of(dir / "board.db", "SELECT calls FROM day_node_hours WHERE day = 8706 AND node = 1 AND hour = 18"), 2);
    EXPECT_EQ(
        number_of(dir / "board.db", "SELECT calls FROM day_node_hours WHERE day = 8706 AND node = 1 AND hour = 19"), 1);
    // The minutes column is new, and old calls count as 0 in it.
    EXPECT_EQ(number_of(dir / "board.db", "SELECT sum(minutes) FROM day_counts"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "board.db.v1.bak.part"));
}

// A second writer waits for the first, then fails with the reason; a reader meanwhile
// sees the store as the last commit left it, never the run's half.
TEST(StoreFile, ASecondWriterWaitsThenFailsAndReadersSeeTheLastCommit) {
    temp_dir dir;
    history_store first;
    ASSERT_EQ(open_and_begin(first, dir / "board.db"), "");
    ASSERT_EQ(commit_store_run(first), "");
    // The first commit put the schema in place for the others to open. This second run now holds
    // the write lock with a row not yet committed.
    ASSERT_EQ(begin_store_run(first), "");
    ASSERT_EQ(exec_sql(first.db.get(), "INSERT INTO day_counts (day, calls) VALUES (9000, 5)"), "");

    history_store second;
    // The wait is 300 ms and the message gives whole seconds, hence 0 s.
    EXPECT_EQ(open_and_begin(second, dir / "board.db", as_me(300)), "another run is writing it (still busy after 0 s)");
    history_store reader;
    store_options read = as_me();
    // The reader is only opened, never begun, so it does not compete for the write lock.
    read.read_only = true;
    ASSERT_EQ(open_store(reader, dir / "board.db", read), "");
    EXPECT_EQ(query_number(reader.db.get(), "SELECT count(*) FROM day_counts", -1), 0);

    // With a rollback journal, a commit needs readers to be out of the file. The reader's query
    // has ended, so it holds nothing up.
    ASSERT_EQ(commit_store_run(first), "");
    EXPECT_EQ(query_number(reader.db.get(), "SELECT sum(calls) FROM day_counts", -1), 5);
    // The same handle that timed out can begin once the lock is free, without being opened again.
    EXPECT_EQ(begin_store_run(second), "");
}

// The check finds byte ranges that leave a gap or overlap, and facts the ranges did not take.
TEST(StoreFile, TheCheckFindsRangesNotTakenOnceEach) {
    temp_dir dir;
    history_store store;
    ASSERT_EQ(open_and_begin(store, dir / "board.db"), "");
    // A sound store: the ranges 0 to 100 and 100 to 300 meet, since an end is exclusive, and cover
    // the 300 bytes taken. Their 2 + 1 calls equal the 3 of the day. The run and source rows go in
    // first because later rows refer to them.
    ASSERT_EQ(exec_sql(store.db.get(),
                       "INSERT INTO run (started, kind, version) VALUES ('2027-01-01T00:00:00Z', 'run', 'x');"
                       "INSERT INTO source VALUES (1, 10, x'00', 300, 0, x'00', 'L', 1, 1, x'');"
                       "INSERT INTO source_range VALUES (1, 0, 100, 0, 2, x'00', 1);"
                       "INSERT INTO source_range VALUES (1, 100, 300, 0, 1, x'00', 1);"
                       "INSERT INTO day_counts (day, calls) VALUES (9000, 3);"),
              "");
    ASSERT_EQ(commit_store_run(store), "");
    std::vector<std::string> problems;
    ASSERT_EQ(check_store(store, problems), "");
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Three faults at once. Moving a start from 100 to 120 opens a gap, 50 to 90 lies inside 0 to
    // 100, and the day's 4 calls face 2 + 0 + 1 from the ranges.
    ASSERT_EQ(exec_sql(store.db.get(),
                       "UPDATE source_range SET start = 120 WHERE start = 100;"
                       "INSERT INTO source_range VALUES (1, 50, 90, 0, 0, x'00', 1);"
                       "UPDATE day_counts SET calls = 4"),
              "");
    ASSERT_EQ(check_store(store, problems), "");
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "source 1: bytes 50 to 90 are in two ranges");
    // The gap starts at 100, the furthest byte covered so far, and not at 90, where the range
    // before it by start ends.
    EXPECT_EQ(problems[1], "source 1: bytes 100 to 120 are in no range");
    EXPECT_EQ(problems[2], "the days hold 4 calls, the ranges took 3");
}

}  // namespace
}  // namespace talvor

namespace talvor {
namespace {

// Each month beside the month before and the same month a year before, its distinct
// callers counted once however many days they called.
TEST(StoreSchema, MonthsAreComparedWithTheMonthBeforeAndAYearBefore) {
    temp_dir dir;
    history_store store;
    ASSERT_EQ(open_and_begin(store, dir / "board.db"), "");
    // 1993-01-05 (8405), 1993-12-31 (8765), 1994-01-01 (8766) and 1994-01-02.
    ASSERT_EQ(
        exec_sql(store.db.get(),
                 "INSERT INTO day_counts (day, calls, new_users, minutes) VALUES (8405, 4, 1, 40), (8765, 2, 0, 20), "
                 "(8766, 3, 2, 30), (8767, 5, 0, 50), (-2147483648, 9, 9, 90);"
                 "INSERT INTO day_callers VALUES (8766, 'A', 1, 1, '', '', '', '', 10), "
                 "(8767, 'A', 2, 1, '', '', '', '', 20), (8767, 'B', 3, 1, '', '', '', '', 30), "
                 "(8405, 'C', 4, 1, '', '', '', '', 40);"),
        "");
    // January 1994 adds days 8766 and 8767: 3 + 5 calls and 30 + 50 minutes. Caller A comes on
    // both days but counts once, so with B there are 2 callers.
    statement q(store.db.get(),
                "SELECT month, calls, callers, new_users, calls_month_before, callers_month_before, "
                "calls_year_before, callers_year_before, new_users_year_before, minutes, minutes_month_before, "
                "minutes_year_before FROM months_compared WHERE month = '1994-01'");
    ASSERT_EQ(q.step(), SQLITE_ROW);
    EXPECT_EQ(q.text(0), "1994-01");
    EXPECT_EQ(q.integer(1), 8);
    EXPECT_EQ(q.integer(2), 2);
    EXPECT_EQ(q.integer(3), 2);
    EXPECT_EQ(q.integer(4), 2);
    // December 1993 has calls but no rows in day_callers, and that must read as 0 callers.
    EXPECT_EQ(q.integer(5), 0);
    EXPECT_EQ(q.integer(6), 4);
    EXPECT_EQ(q.integer(7), 1);
    EXPECT_EQ(q.integer(8), 1);
    EXPECT_EQ(q.integer(9), 80);
    EXPECT_EQ(q.integer(10), 20);
    EXPECT_EQ(q.integer(11), 40);
    // The months are 1993-01, 1993-12 and 1994-01. The row of day -2147483648 belongs to none of
    // them.
    EXPECT_EQ(query_number(store.db.get(), "SELECT count(*) FROM monthly"), 3);
    EXPECT_EQ(query_number(store.db.get(), "SELECT minutes FROM callers WHERE name = 'A'"), 30);
    EXPECT_EQ(query_number(store.db.get(), "SELECT minutes FROM daily WHERE date = '1993-12-31'"), 20);
}

// A statement the library could not prepare (a table of other columns) fails as any
// other, with the library's message, rather than be stepped.
TEST(StoreSql, AStatementNotPreparedFailsWithTheReason) {
    temp_dir dir;
    history_store store;
    ASSERT_EQ(open_and_begin(store, dir / "board.db"), "");
    statement wrong(store.db.get(), "INSERT INTO run_source VALUES (1, 2)");
    EXPECT_FALSE(wrong);
    // Binding to a statement that was not prepared must do no harm in the chain, and run must then
    // report failure.
    EXPECT_FALSE(wrong.bind(1, std::int64_t{1}).bind(2, "x").run());
    // Read after the binds and the run, so these must leave the library's message about the table
    // in place.
    EXPECT_NE(sqlite_message(store.db.get()).find("run_source"), std::string::npos) << sqlite_message(store.db.get());
    // SQLITE_DONE would look like a row written.
    EXPECT_NE(wrong.step(), SQLITE_DONE);
}

// The schema the manual points to is the one a new store is made with.
TEST(StoreSchema, TheDocumentedSchemaIsTheStoresOwn) {
    const std::string doc = testing::read_file(std::string(TALVOR_SOURCE_DIR) + "/doc/history.sql");
    // Skips the document's introduction. The offset found is that of the line feed, so schema_sql
    // has to begin with one too.
    const std::size_t body = doc.find("\nCREATE TABLE");
    ASSERT_NE(body, std::string::npos);
    // The match is byte for byte, so a change to schema_sql or views_sql, even in spacing, has to
    // be made in doc/history.sql as well.
    EXPECT_EQ(doc.substr(body), std::string(schema_sql) + views_sql);
}

}  // namespace
}  // namespace talvor
