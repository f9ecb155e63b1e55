// The facts in the store: a run's added to the days' rows, and the report's series read
// back from them by query, a batch of days at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/day_facts.h"
#include "history/sql.h"
#include "record/report_series.h"

namespace talvor {

// Adds `facts` to the store's rows of their days; the library's message when it fails.
std::string add_facts(sqlite3* db, const history_facts& facts);

// The days of the store from `since` to `until` (days from 01-01-1970, both included;
// none: from the first or to the last), the calls without a real date too where neither
// is given, added to `series` as the report counts them, with the calls left open where
// the sources end (as the end of a log ends its last call).
std::string read_facts(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                       report_series& series, bool with_open_calls = true);

// The keys of the days read_facts reads for `since` and `until`, ascending.
std::string days_between(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                         std::vector<std::int64_t>& days);

// The calls still open where each source ends, settled into `series` as the end of a log
// settles its last call (those of days outside `since` to `until` left out).
std::string add_open_calls(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                           report_series& series);

// The facts of the calls still open where each source's text ends.
std::string read_open_calls(sqlite3* db, history_facts& facts);

// The facts of those days, whole, as add_facts was given them (for tests and --check).
std::string load_facts(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                       history_facts& facts);

}  // namespace talvor
