// The store's tables, views and their versions. The schema's number is SQLite's
// user_version; each later number is reached from the one before it by one step of
// `migrations`, all of them in the run's one transaction.
#pragma once

#include <cstdint>

namespace talvor {

// SQLite's application_id of a store: "TLVR".
inline constexpr std::int32_t store_application_id = 0x544C5652;
inline constexpr int store_schema = 3;

// Days keyed in the facts (days from 01-01-1970) beside the real ones: the calls without
// a real date, and the lines of a log before its first call.
inline constexpr std::int64_t no_day_key = -2147483648LL;
inline constexpr std::int64_t before_calls_key = -2147483647LL;

// The whole schema of store_schema, for a new store.
extern const char* const schema_sql;

// The views (daily, monthly, months_compared, callers, files), dropped and made again.
extern const char* const views_sql;

// migrations[n - 1] takes a store of schema n to n + 1.
extern const char* const migrations[store_schema - 1];

}  // namespace talvor
