// The report's series as CSV files (RFC 4180: a header row, CRLF line ends, UTF-8, names
// always quoted, dates in ISO 8601), each a whole table, under the same name every run
// and every row beginning with the period it covers (period_start, period_end).
#pragma once

#include <array>
#include <string>

#include "record/report_series.h"

namespace talvor {

struct csv_table {
    const char* leaf;  // the file's name in the CSV directory
    std::string text;
};

// The names of the tables' files, in the order of the tables.
inline constexpr std::array<const char*, 11> csv_table_files = {
    "days.csv",  "hours.csv",        "speeds.csv", "callers.csv", "files.csv", "local_logons.csv",
    "usage.csv", "nodes.csv", "weekdays.csv", "weeks.csv",   "months.csv"};

// The table csv_table_files[k].
csv_table report_csv_table(const report_series& series, std::size_t k);

}  // namespace talvor
