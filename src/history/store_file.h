// The store's file: found trustworthy before the library opens it, opened, known as a
// store of this program and of a schema it can read, and taken for one run's writing.
// Every function returns the reason it refused or failed, or "" when all went well; a
// file refused is left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/sql.h"

namespace talvor {

struct store_options {
    bool wal = false;        // a write-ahead log instead of the rollback journal
    int busy_ms = 30000;     // how long a run waits for another that is writing
    bool read_only = false;  // a reader: nothing is written
    bool create = true;      // made where absent
    std::uint32_t user = 0;  // the effective user, whose files (and root's) are trusted
};

struct history_store {
    sqlite_db db;
    std::string path;     // the store's file, links resolved
    std::string shown;    // as the user named it
    int schema = 0;       // the schema it has once begun
    bool in_run = false;  // a run's transaction is open
    int busy_ms = 0;      // how long it waits for another writer
};

// The store's file, its journals and its directory, as the outputs are trusted: an entry
// of the user or root, of one link, reached through no link of another user; a directory
// of the user or root that no other user may write (a journal planted beside a store is
// rolled into it when the library opens it). `path` is set to the file, links resolved.
std::string trust_store_place(const std::string& shown, std::string& path, std::uint32_t user);

// What the file's first bytes say it is: "" for an SQLite database of this program (or
// an empty or absent file), the reason otherwise.
std::string store_identity(const std::string& path);

// Opens (creating where absent) the store `shown` names.
std::string open_store(history_store& store, const std::string& shown, const store_options& options);

// Begins the run's one transaction (BEGIN IMMEDIATE: a second writer waits, then fails),
// after a store of an older schema is copied to <store>.v<N>.bak, and migrates it inside
// that transaction; a new store gets the whole schema.
std::string begin_store_run(history_store& store);
std::string commit_store_run(history_store& store);
void roll_back_store_run(history_store& store);

// SQLite's integrity check and the store's own: every source's byte ranges follow one
// another from 0 to what it took, once each. The problems found, none for a sound store.
std::string check_store(history_store& store, std::vector<std::string>& problems);

}  // namespace talvor
