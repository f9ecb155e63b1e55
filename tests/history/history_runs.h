// What the history's run tests share: a generated log, runs of the program with a store,
// the store's contents as text (every fact and every source, not the run records), and
// the report of a run's JSON record.
#pragma once

#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor::testing {

inline std::string generated_log(const temp_dir& dir, int seed, const char* size, const char* start = "09-01-93",
                                 int days = 90) {
    const std::string name = dir / ("gen" + std::to_string(seed) + ".log");
    const std::string command = std::string("'") + TALVOR_LOG_MAKER + "' --seed " + std::to_string(seed) + " --size " +
                                size + " --start " + start + " --days " + std::to_string(days) + " -o '" + name + "'";
    if (std::system(command.c_str()) != 0) return {};
    return read_file(name);
}

// Every row of the store's facts and sources, table by table, in key order.
inline std::string store_dump(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::string text;
    for (const char* sql :
         {"SELECT * FROM day_counts ORDER BY day", "SELECT * FROM day_hours ORDER BY day, hour",
          "SELECT * FROM day_speeds ORDER BY day, speed", "SELECT * FROM day_callers ORDER BY day, name",
          "SELECT * FROM day_files ORDER BY day, name", "SELECT * FROM day_doors ORDER BY day, door",
          "SELECT * FROM day_rates ORDER BY day, class, bucket", "SELECT * FROM day_endings ORDER BY day, ending",
          "SELECT * FROM day_node_hours ORDER BY day, node, hour",
          "SELECT taken, lines, hex(head_digest), hex(prefix_digest), hex(open_call) FROM source "
          "ORDER BY prefix_digest"}) {
        text += std::string(sql) + "\n";
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) text += "cannot read\n";
        while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto* v = sqlite3_column_text(s, c);
                text += (c > 0 ? "|" : "") + std::string(v != nullptr ? reinterpret_cast<const char*>(v) : "NULL");
            }
            text += '\n';
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return text;
}

inline std::int64_t store_number(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::int64_t n = -1;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return n;
}

// The "report" of a JSON record the run wrote to `file`.
inline nlohmann::json report_of(const std::string& file) {
    const nlohmann::json record = nlohmann::json::parse(read_file(file), nullptr, false);
    return record.is_object() && record.contains("report") ? record["report"] : nlohmann::json();
}

// The offsets just after each line feed of `log`.
inline std::vector<std::size_t> line_ends(const std::string& log) {
    std::vector<std::size_t> ends;
    for (std::size_t k = 0; k < log.size(); ++k)
        if (log[k] == '\n') ends.push_back(k + 1);
    return ends;
}

// The offsets where each call begins ("CALLER #" at a line's start), but the first.
inline std::vector<std::size_t> call_starts(const std::string& log) {
    std::vector<std::size_t> starts;
    for (std::size_t at = log.find("\nCALLER #"); at != std::string::npos; at = log.find("\nCALLER #", at + 1))
        starts.push_back(at + 1);
    return starts;
}

}  // namespace talvor::testing
