// The statistics record as one JSON object, for scripts (the schema is in the manual).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

// 2 added the program, the time of the run, ISO 8601 dates, exact averages and a null
// top door; every member of 1 is still there with its meaning. 3 changed the report's
// nodes (an object of nodes 1 to 8 beside no_node) and its speeds (by value).
inline constexpr int json_format_version = 3;

// The date window of a run; an end not given is empty.
struct json_dates {
    std::string since;  // MM-DD-YYYY
    std::string until;
    std::int32_t days = 0;  // --days N, 0 when not given
    std::string since_iso = {}, until_iso = {};  // YYYY-MM-DD
};

// What the record does not hold about the run.
struct run_facts {
    std::string log_path;         // the log as it was opened ("-" for standard input)
    bool stopped_by_key = false;  // a key ended the scan before the end of the log
    std::optional<json_dates> dates;  // --since, --until or --days; none for the whole log
    std::string version = {};       // the program's
    std::string generated_at = {};  // when the run wrote the record, RFC 3339 in UTC
    const report_series* report = nullptr;  // the report's series, when a report is made
    bool anonymous = false;  // --anonymous: the caller number without the text after its digits
    std::string title = {};                 // --title: the board's name (UTF-8), empty for none
};

// The record as JSON, indented, ending in a line feed. Text from the log (dates, times,
// the caller number) is code page 437 and comes out as UTF-8; the log's path is the
// system's and is kept as it is, bytes that are not UTF-8 replaced.
std::string json_record(const call_stats& stats, const run_facts& facts);

}  // namespace talvor
