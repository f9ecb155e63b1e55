/*
 * Wraps SQLite's C calls for preparing, binding, stepping and reading, with helpers for scripts,
 * single numbers and error text. A statement's first error is kept in `failed`, and step refuses
 * to go on once it is set, so binds can be chained and checked once at the step. reset clears the
 * bindings but not `failed`.
 */
#include "history/sql.h"

namespace talvor {

statement::statement(sqlite3* d, std::string_view sql) : db(d) {
    sqlite3_stmt* made = nullptr;
    failed = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &made, nullptr);
    s.reset(made);
}

statement& statement::bind(int k, std::int64_t value) {
    if (const int e = sqlite3_bind_int64(s.get(), k, value); e != SQLITE_OK && failed == SQLITE_OK) failed = e;
    return *this;
}

// SQLITE_TRANSIENT makes SQLite take its own copy, so `text` need not outlive the call.
statement& statement::bind(int k, std::string_view text) {
    const int e = sqlite3_bind_text64(s.get(), k, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (e != SQLITE_OK && failed == SQLITE_OK) failed = e;
    return *this;
}

// A null pointer would bind NULL; the "" in its place keeps an empty blob a blob of length 0.
statement& statement::bind_blob(int k, const void* bytes, std::size_t size) {
    const int e = sqlite3_bind_blob64(s.get(), k, size > 0 ? bytes : "", size, SQLITE_TRANSIENT);
    if (e != SQLITE_OK && failed == SQLITE_OK) failed = e;
    return *this;
}

statement& statement::bind_null(int k) {
    if (const int e = sqlite3_bind_null(s.get(), k); e != SQLITE_OK && failed == SQLITE_OK) failed = e;
    return *this;
}

int statement::step() {
    // Empty SQL prepares without an error yet gives no statement, hence SQLITE_MISUSE for that
    // case.
    if (failed != SQLITE_OK || !s) return failed != SQLITE_OK ? failed : SQLITE_MISUSE;
    const int e = sqlite3_step(s.get());
    if (e != SQLITE_ROW && e != SQLITE_DONE) failed = e;
    return e;
}

bool statement::run() {
    int e;
    while ((e = step()) == SQLITE_ROW) {
    }
    const bool done = e == SQLITE_DONE;
    reset();
    return done;
}

void statement::reset() {
    if (!s) return;  // not prepared: nothing was bound (the library's clear would fault)
    sqlite3_reset(s.get());
    sqlite3_clear_bindings(s.get());
}

std::string statement::text(int column) const {
    // The bytes are counted after this call, since it may convert the value and change its length.
    const auto* bytes = sqlite3_column_text(s.get(), column);
    return bytes == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<std::size_t>(sqlite3_column_bytes(s.get(), column)));
}

// The view points into SQLite's own memory and ends with the next step, reset or finalize.
std::string_view statement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(s.get(), column);
    return bytes == nullptr ? std::string_view()
                            : std::string_view(static_cast<const char*>(bytes),
                                               static_cast<std::size_t>(sqlite3_column_bytes(s.get(), column)));
}

std::string exec_sql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string text = message != nullptr ? message : sqlite_message(db);
    sqlite3_free(message);
    return text;
}

std::int64_t query_number(sqlite3* db, const char* sql, std::int64_t otherwise) {
    statement q(db, sql);
    if (!q || q.step() != SQLITE_ROW) return otherwise;
    return q.integer(0);
}

std::string sqlite_message(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

}  // namespace talvor
