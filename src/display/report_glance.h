// What the report says it covers and its figures at a glance, and the views of what
// else the log says (weekday averages, endings, minutes, nodes, bytes): one place for
// the page and the JSON record, so that the two say the same.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/json_record.h"
#include "record/report_series.h"

namespace talvor {

// The window asked for, in words: "October 1993" for a calendar month (--month 1993-10,
// or --since and --until on its first and last day), "1993" for a calendar year,
// "1993-10-01 to 1993-10-15", "from 1993-10-01", "up to 1993-10-15", "the 30 days
// from 1993-10-02 to 1993-10-31" (--days); "the whole log" without a window.
std::string window_words(const std::optional<json_dates>& dates);

// The first and the last call in log order, of the calls with a " called at " line.
struct first_and_last {
    std::optional<call_moment> first, last;
};
first_and_last first_and_last_call(const report_series& s);

// The figures of the "At a glance" cards over the period the report covers (days_covered).
struct report_glance {
    std::optional<std::pair<report_day, report_day>> period;
    std::uint32_t period_days = 0;    // from its first to its last day, both included
    std::uint64_t calls = 0;          // every call, with a real date or not
    std::uint64_t dated_calls = 0;    // those on a day of the period
    double calls_per_day = 0;         // dated_calls / period_days; 0 without a period
    std::optional<report_day> busiest_day;  // the earliest of those with the most calls
    std::uint32_t busiest_day_calls = 0;
    int busiest_hour = -1;                  // the earliest of those with the most calls; -1: none
    std::uint32_t busiest_hour_calls = 0;
    std::uint64_t new_users = 0;
    std::uint64_t local_logons = 0;
    double local_share = 0;  // local logons per call, 0 to 1 (0 without calls)
    std::uint64_t minutes = 0;
};
report_glance glance_of(const report_series& s);

// Each weekday over the period (Monday first): how many of its days the period covers,
// the calls on them, and the calls per such day.
struct weekday_view {
    const char* name;
    std::uint32_t days;
    std::uint32_t calls;
    double per_day;  // 0 where the period has none of the weekday
};
std::array<weekday_view, 7> weekday_averages(const report_series& s);

// The endings by call_ending: the name the CSV files and the JSON record use, the page's
// words (the log's own phrase), and the chart's label, short enough for a phone's chart.
struct ending_name {
    const char* key;
    const char* words;
    const char* label;
};
inline constexpr std::array<ending_name, ending_count> ending_names = {{
    {"no_ending", "No ending line", "none"},
    {"logged_off_normally", "Logged off normally", "normal"},
    {"carrier_lost", "Carrier lost", "carrier"},
    {"time_limit", "Time limit reached, logged off", "time limit"},
    {"no_activity", "No activity log off", "inactive"},
    {"password_failures", "Hung up after 3 password failures", "password"},
}};
// The calls by how they ended: those of the days and those without a real date.
std::array<std::uint64_t, ending_count> ending_totals(const report_series& s);

// A node's calls and minutes (node 0: the calls without a node line).
struct node_view {
    std::size_t node;
    std::uint64_t calls;
    std::uint32_t minutes;
};
std::array<node_view, node_count + 1> node_totals(const report_series& s);

// The bytes of the transfer lines: of the days, the calls without a real date and the
// lines before the first call.
struct byte_totals {
    std::uint64_t downloads = 0, uploads = 0;
};
byte_totals bytes_moved(const report_series& s);

// The callers with the most minutes, most first, ties by name, at most `most` (0: all);
// none with no minutes.
std::vector<const std::pair<const std::string, caller_row>*> top_minutes(const report_series& s, std::size_t most);

// `n` with `places` decimals after a point (the C locale's: the program sets no other).
std::string decimal(double n, int places);

}  // namespace talvor
