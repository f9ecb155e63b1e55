/*
 * Vets an SQLite store's path and first bytes before the library touches the file, then opens it
 * and carries one writing transaction over it. open_store has to succeed first; begin_store_run
 * then leaves a transaction open, which commit_store_run or roll_back_store_run ends, and in_run
 * records whether there is one. The schema number found decides what a run does: 0 builds the
 * tables, a lower one is copied aside and migrated, a higher one is refused. check_store needs an
 * opened store and adds what it finds to the caller's list.
 */
#include "history/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "history/schema.h"
#include "system/file_ops.h"

namespace talvor {

namespace {

// Cuts at the last slash so that the result can be inspected as it is: "a/b.db" gives "a", "/b.db"
// gives "/", and a bare "b.db" gives ".".
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string error_text(int e) { return std::strerror(e); }

// A file beside the store the library would read (its journals): absent, or one the user trusts.
std::string trust_beside(const std::string& name, std::uint32_t user) {
    // lstat judges the entry itself, so a symbolic link fails the regular-file test below whatever
    // it points to.
    struct stat st {};
    // ENOENT alone counts as absent. Another error leaves the entry unjudged, so the store is
    // refused.
    if (::lstat(name.c_str(), &st) != 0)
        return errno == ENOENT ? "" : "cannot inspect '" + name + "': " + error_text(errno);
    if (!S_ISREG(st.st_mode))
        return "'" + name + "' beside it is not a regular file: a journal there would be read into the store";
    if (!users_or_roots(st.st_uid, user))
        return "'" + name + "' beside it belongs to another user (uid " + std::to_string(st.st_uid) +
               "): a journal planted there would be rolled into the store";
    if (st.st_nlink != 1) return "'" + name + "' beside it has " + std::to_string(st.st_nlink) + " links";
    return {};
}

// Widening each byte before its shift keeps a top byte of 0x80 or more out of a signed int's sign
// bit. The bytes 00 00 10 00 give 4096.
std::uint32_t big_endian(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

// Goes from the outside in: the link if there is one, the directory, the file, then what lies
// beside it. `path` is written even when the answer is a refusal, and an absent file is no
// refusal, since the store may be about to be made.
std::string trust_store_place(const std::string& shown, std::string& path, std::uint32_t user) {
    path = shown;
    struct stat st {};
    // A failure here is not reported yet: the lstat of the final path further down tells an absent
    // file from one that cannot be inspected.
    if (::lstat(shown.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (!users_or_roots(st.st_uid, user))
            return "it is a symbolic link of another user (uid " + std::to_string(st.st_uid) + ")";
        char resolved[PATH_MAX];
        // realpath needs the target to exist, so a dangling link is refused rather than a store
        // being made at its far end.
        if (::realpath(shown.c_str(), resolved) == nullptr) return "cannot follow its link: " + error_text(errno);
        path = resolved;
    }
    // Taken from the resolved path, because the journals lie beside the file itself and not beside
    // a link to it.
    const std::string dir = directory_of(path);
    struct stat d {};
    if (::stat(dir.c_str(), &d) != 0) return "cannot inspect its directory '" + dir + "': " + error_text(errno);
    if (!users_or_roots(d.st_uid, user))
        return "its directory '" + dir + "' belongs to another user (uid " + std::to_string(d.st_uid) + ")";
    // Mode 0755 or 0700 passes; 0775 is refused, and so is 1777, as the sticky bit is not
    // considered.
    if ((d.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "its directory '" + dir +
               "' may be written by other users: a journal planted there would be rolled into the store";
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "it is a directory";
        if (!S_ISREG(st.st_mode)) return "it is not a regular file";
        if (!users_or_roots(st.st_uid, user))
            return "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        if (st.st_nlink != 1) return "it has " + std::to_string(st.st_nlink) + " links (another name may change it)";
    } else if (errno != ENOENT) {
        return "cannot inspect it: " + error_text(errno);
    }
    // For "h.db" these are "h.db-journal", "h.db-wal" and "h.db-shm". They are judged even when
    // the store is absent, so a journal left alone there can still cause a refusal.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (std::string why = trust_beside(path + suffix, user); !why.empty()) return why;
    return {};
}

std::string store_identity(const std::string& path) {
    // The path has its links resolved by now, so O_NOFOLLOW refuses a link found in its place.
    // O_NONBLOCK keeps the open from hanging on a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? "" : "cannot read it: " + error_text(errno);
    unsigned char header[100] = {};
    std::size_t got = 0;
    // A read may give fewer bytes than asked, so the loop goes on until all 100 are in or no more
    // come; one interrupted by a signal is tried again.
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got == 0) return {};  // empty: made a store
    // The 16 bytes compared are the 15 characters and the zero after them. A file of 1 to 99 bytes
    // is refused here too.
    if (got < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return "it is not an SQLite database";
    const std::uint32_t app = big_endian(header + 68), version = big_endian(header + 60);
    if (app != static_cast<std::uint32_t>(store_application_id)) {
        // A database with no application id and no schema yet is an empty one.
        if (app == 0 && big_endian(header + 40) == 0 && big_endian(header + 28) <= 1) return {};
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", app);
        return std::string("it is another application's database (application_id 0x") + hex + ")";
    }
    // Compared unsigned, so a negative number in the file reads as a huge one and is refused: -1
    // becomes 4294967295.
    if (version > static_cast<std::uint32_t>(store_schema))
        return "its schema is " + std::to_string(version) + ", newer than this program's " +
               std::to_string(store_schema) + ": it is left as it is";
    return {};
}

// The checks on the path and the header come before sqlite3_open_v2, since the library may act on
// a journal once it uses the file. After a late failure store.db still holds the handle.
std::string open_store(history_store& store, const std::string& shown, const store_options& options) {
    store.shown = shown;
    if (std::string why = trust_store_place(shown, store.path, options.user); !why.empty()) return why;
    if (std::string why = store_identity(store.path); !why.empty()) return why;
    // Neither of these modes may make a file, so its absence is told here in plain words instead
    // of by the library's general error.
    if (options.read_only || !options.create) {
        struct stat st {};
        if (::stat(store.path.c_str(), &st) != 0) return "there is no store: " + error_text(errno);
    }
    sqlite3* db = nullptr;
    // read_only wins when create is set as well. NOMUTEX means that one connection must not be
    // used by two threads at once, and EXRESCODE makes errors come back as extended codes, which
    // begin_immediate has to allow for.
    const int flags = (options.read_only ? SQLITE_OPEN_READONLY
                       : options.create  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                         : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(store.path.c_str(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails, and it must still be closed, so
    // it is stored before the result is looked at. The error message is read from it too.
    store.db.reset(db);
    if (opened != SQLITE_OK) return "cannot open it: " + sqlite_message(db);
    // The library opens a file it may not write for reading alone, without a word.
    if (!options.read_only && sqlite3_db_readonly(db, "main") == 1)
        return "it cannot be written by this user: " + error_text(EACCES);
    // Set before the first statement, so that a lock met from here on can be waited for.
    sqlite3_busy_timeout(db, options.busy_ms);
    store.busy_ms = options.busy_ms;
    // Synchronous writes (FULL), as the journal's mode needs them to survive a crash.
    // A run's pages kept in memory (up to 64 MB) until its commit writes them.
    if (std::string e =
            exec_sql(db, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; PRAGMA cache_size = -65536;");
        !e.empty())
        return "cannot open it: " + e;
    // A reader leaves the journal mode alone, because changing it may write to the file.
    if (!options.read_only) {
        const char* mode = options.wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE";
        statement q(db, mode);
        if (q.step() != SQLITE_ROW) return "cannot set its journal: " + sqlite_message(db);
        if (q.text(0) != (options.wal ? "wal" : "delete"))
            return "cannot set its journal: the library keeps it as " + q.text(0);
    }
    return {};
}

namespace {

// The schema the store has: 0 for a new one (no table at all).
std::string schema_of(history_store& store, int& schema) {
    const std::int64_t app = query_number(store.db.get(), "PRAGMA application_id", -1);
    const std::int64_t version = query_number(store.db.get(), "PRAGMA user_version", -1);
    const std::int64_t tables = query_number(store.db.get(), "SELECT count(*) FROM sqlite_schema", -1);
    // A negative answer counts as a failed read, which leaves 0 free to mean "not set".
    if (app < 0 || version < 0 || tables < 0) return "cannot read it: " + sqlite_message(store.db.get());
    // Both must be 0. A database with tables but no application id is somebody else's and falls to
    // the next test.
    if (app == 0 && tables == 0) {
        schema = 0;
        return {};
    }
    if (app != store_application_id) return "it is another application's database";
    if (version > store_schema)
        return "its schema is " + std::to_string(version) + ", newer than this program's " +
               std::to_string(store_schema) + ": it is left as it is";
    // If 0 passed here, begin_store_run would take a filled store for a new one and try to make
    // its tables again. It also keeps the index migrations[n - 1] from going below 0.
    if (version < 1) return "it is a store without a schema number";
    schema = static_cast<int>(version);
    return {};
}

// A copy of the store as it is, before a migration changes it: written under a name of
// its own, then renamed, so that a copy that is there is whole.
std::string keep_copy(history_store& store, int schema) {
    const std::string copy = store.path + ".v" + std::to_string(schema) + ".bak";
    // For schema 2 of "h.db" the copy is "h.db.v2.bak", written as "h.db.v2.bak.part". VACUUM INTO
    // refuses a file that already holds something, so a part left by a broken-off run is removed
    // first.
    const std::string part = copy + ".part";
    ::unlink(part.c_str());
    // VACUUM cannot run inside a transaction, so this must come before begin_immediate.
    statement vacuum(store.db.get(), "VACUUM INTO ?1");
    vacuum.bind(1, part);
    if (!vacuum.run())
        return "cannot keep a copy '" + copy + "' before migrating it: " + sqlite_message(store.db.get());
    // Synced before the rename: in the other order a crash could leave the final name on a copy
    // that is not yet on disk.
    if (const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // The rename replaces an earlier copy of the same schema in one step.
    if (::rename(part.c_str(), copy.c_str()) != 0)
        return "cannot keep a copy '" + copy + "' before migrating it: " + error_text(errno);
    return {};
}

// IMMEDIATE takes the write lock now rather than at the first change, so a rival writer is met
// before any work is done. The waiting is done by the timeout set in open_store; busy_ms only
// words the message, 30000 giving "30 s".
std::string begin_immediate(history_store& store, int busy_ms) {
    const int e = sqlite3_exec(store.db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (e == SQLITE_OK) return {};
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, masks to 5,
    // which is SQLITE_BUSY.
    if ((e & 0xff) == SQLITE_BUSY)
        return "another run is writing it (still busy after " + std::to_string(busy_ms / 1000) + " s)";
    return "cannot begin writing it: " + sqlite_message(store.db.get());
}

}  // namespace

// On success the transaction is left open for the caller to fill. On failure none is left open, so
// the caller has nothing to undo.
std::string begin_store_run(history_store& store) {
    int schema = 0;
    if (std::string why = schema_of(store, schema); !why.empty()) return why;
    if (schema > 0 && schema < store_schema)
        if (std::string why = keep_copy(store, schema); !why.empty()) return why;
    if (std::string why = begin_immediate(store, store.busy_ms); !why.empty()) return why;
    // Set before the next step that can fail, because roll_back_store_run does nothing without it.
    store.in_run = true;
    // Read again under the lock: another run may have made or migrated it meanwhile.
    if (std::string why = schema_of(store, schema); !why.empty()) {
        roll_back_store_run(store);
        return why;
    }
    sqlite3* db = store.db.get();
    std::string failed;
    if (schema == 0) {
        failed = exec_sql(db, schema_sql);
        if (failed.empty()) failed = exec_sql(db, views_sql);
        // Both numbers live in the database and belong to the transaction, so a rollback takes
        // them back together with the tables.
        if (failed.empty())
            failed = exec_sql(db, ("PRAGMA application_id = " + std::to_string(store_application_id) +
                                   "; PRAGMA user_version = " + std::to_string(store_schema))
                                      .c_str());
    } else {
        // migrations[n - 1] leads from schema n to n + 1: a store at 1 with store_schema 3 runs
        // entries 0 and 1. A store already current runs none and skips the two steps below.
        for (int n = schema; n < store_schema && failed.empty(); ++n) failed = exec_sql(db, migrations[n - 1]);
        // Run after the last migration, so that the views meet the tables in their final form.
        if (failed.empty() && schema < store_schema) failed = exec_sql(db, views_sql);
        if (failed.empty() && schema < store_schema)
            failed = exec_sql(db, ("PRAGMA user_version = " + std::to_string(store_schema)).c_str());
    }
    if (!failed.empty()) {
        roll_back_store_run(store);
        return (schema == 0 ? "cannot make its tables: " : "cannot migrate it: ") + failed;
    }
    store.schema = store_schema;
    return {};
}

std::string commit_store_run(history_store& store) {
    // A COMMIT that fails, on a busy database for instance, can leave the transaction open, hence
    // the rollback. The message is already held in `e`, so the rollback cannot replace it.
    if (std::string e = exec_sql(store.db.get(), "COMMIT"); !e.empty()) {
        roll_back_store_run(store);
        return "cannot commit the run: " + e;
    }
    store.in_run = false;
    return {};
}

// May be called when no run is open, or twice. The result of ROLLBACK is ignored, since SQLite may
// already have rolled back by itself after some errors.
void roll_back_store_run(history_store& store) {
    if (store.in_run) exec_sql(store.db.get(), "ROLLBACK");
    store.in_run = false;
}

// A returned reason means the check could not be made; faults in the data go to `problems`, which
// is added to and not cleared.
std::string check_store(history_store& store, std::vector<std::string>& problems) {
    sqlite3* db = store.db.get();
    int schema = 0;
    if (std::string why = schema_of(store, schema); !why.empty()) return why;
    if (schema != store_schema)
        return "its schema is " + std::to_string(schema) + ": a run migrates it to " + std::to_string(store_schema);
    statement integrity(db, "PRAGMA integrity_check");
    while (integrity.step() == SQLITE_ROW)
        if (const std::string line = integrity.text(0); line != "ok") problems.push_back(line);
    // The loop ends alike on the last row and on an error, and `failed` tells the two apart.
    if (integrity.failed != SQLITE_OK) return "cannot check it: " + sqlite_message(db);
    // Each source's ranges, in order: each begins where the one before it ended.
    statement ranges(db,
                     "SELECT s.id, s.taken, r.start, r.end FROM source s LEFT JOIN source_range r ON r.source = s.id "
                     "ORDER BY s.id, r.start");
    // `reached` is the end of the bytes covered so far in the current source; -1 stands for no
    // source yet.
    std::int64_t source = -1, taken = 0, reached = 0;
    auto source_done = [&] {
        if (source >= 0 && reached != taken)
            problems.push_back("source " + std::to_string(source) + ": its ranges reach byte " +
                               std::to_string(reached) + ", not the " + std::to_string(taken) + " it took");
    };
    while (ranges.step() == SQLITE_ROW) {
        if (ranges.integer(0) != source) {
            source_done();
            source = ranges.integer(0);
            taken = ranges.integer(1);
            reached = 0;
        }
        // The LEFT JOIN gives a source without ranges one row of nulls. `reached` then stays 0,
        // and source_done reports it unless it took 0 bytes.
        if (ranges.is_null(2)) continue;
        const std::int64_t start = ranges.integer(2), end = ranges.integer(3);
        // With ranges 0-100, 150-200 and 180-260, the second reports bytes 100 to 150 as missing
        // and the third 180 to 200 as doubled. `reached` ends at 260.
        if (start > reached)
            problems.push_back("source " + std::to_string(source) + ": bytes " + std::to_string(reached) + " to " +
                               std::to_string(start) + " are in no range");
        else if (start < reached)
            problems.push_back("source " + std::to_string(source) + ": bytes " + std::to_string(start) + " to " +
                               std::to_string(std::min(end, reached)) + " are in two ranges");
        if (end <= start)
            problems.push_back("source " + std::to_string(source) + ": an empty range at " + std::to_string(start));
        // The maximum keeps a range inside an earlier one from moving the mark back: 0-100
        // followed by 20-50 leaves it at 100.
        reached = std::max(reached, end);
    }
    // The last source has no later row to set off its check.
    source_done();
    if (ranges.failed != SQLITE_OK) return "cannot check it: " + sqlite_message(db);
    statement calls(db,
                    "SELECT (SELECT coalesce(sum(calls), 0) FROM day_counts), "
                    "(SELECT coalesce(sum(calls), 0) FROM source_range)");
    // The same calls are counted by day and by range, so the two sums must agree. coalesce makes
    // an empty table count as 0 instead of null.
    if (calls.step() == SQLITE_ROW && calls.integer(0) != calls.integer(1))
        problems.push_back("the days hold " + std::to_string(calls.integer(0)) + " calls, the ranges took " +
                           std::to_string(calls.integer(1)));
    return {};
}

}  // namespace talvor
