// A thin hold on SQLite: the connection and its statements as owned values, and the
// library's message with what was being done when a call fails.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace talvor {

struct sqlite_closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using sqlite_db = std::unique_ptr<sqlite3, sqlite_closer>;

struct statement_finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

// One prepared statement: bound by place from 1, stepped, read by column from 0.
struct statement {
    std::unique_ptr<sqlite3_stmt, statement_finalizer> s;
    sqlite3* db = nullptr;
    int failed = SQLITE_OK;  // the first error of a bind or a step

    statement(sqlite3* db, std::string_view sql);
    explicit operator bool() const { return s != nullptr; }

    statement& bind(int k, std::int64_t value);
    statement& bind(int k, std::string_view text);
    statement& bind_blob(int k, const void* bytes, std::size_t size);
    statement& bind_null(int k);
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step();
    // Steps to the end and resets for the next binding: true when it ran to its end.
    bool run();
    void reset();

    std::int64_t integer(int column) const { return sqlite3_column_int64(s.get(), column); }
    std::string text(int column) const;
    std::string_view blob(int column) const;
    bool is_null(int column) const { return sqlite3_column_type(s.get(), column) == SQLITE_NULL; }
};

// Runs statements with no result rows; the library's message when one fails, else "".
std::string exec_sql(sqlite3* db, const char* sql);

// The value of a one-number query ("PRAGMA user_version"), or `otherwise`.
std::int64_t query_number(sqlite3* db, const char* sql, std::int64_t otherwise = 0);

// The library's message for the connection's last error.
std::string sqlite_message(sqlite3* db);

}  // namespace talvor
