// The board's report: the series counted from the log's own lines beside the record
// (per day, by hour and weekday, connect speeds, callers, files, transfer rates, doors
// per month, minutes used, how calls ended, bytes moved, nodes by hour), and what could
// not be put on a day. Names are the log's text (code page 437), kept as the log has
// them; the outputs turn them into UTF-8.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record/call_stats.h"
#include "record/rows_by_name.h"

namespace talvor {

// Days counted from 01-01-1970 (as the date window counts them).
using report_day = std::int32_t;

// The weekday of a day, Monday 0 (01-01-1970 was a Thursday).
inline int weekday_of(report_day day) { return ((day % 7) + 10) % 7; }

// How a call ended: by its last line that names an ending, or none (no such line).
enum class call_ending : std::uint8_t { none, normal, carrier_lost, time_limit, no_activity, password_failures };
inline constexpr std::size_t ending_count = 6;

// What the calls of one day (or of no day) did. Node 0 is a call without a node line.
struct day_row {
    std::uint32_t calls = 0;
    std::uint32_t new_users = 0;
    std::uint32_t downloads = 0;
    std::uint32_t uploads = 0;
    std::uint32_t doors = 0;
    std::uint32_t messages = 0;
    std::uint32_t bad_returns = 0;
    std::array<std::uint32_t, node_count + 1> node_calls{};
    std::uint32_t minutes = 0;  // of the "Minutes used:" lines
    std::array<std::uint32_t, ending_count> endings{};  // calls by call_ending
    std::uint64_t download_bytes = 0;  // as the transfer lines give them
    std::uint64_t upload_bytes = 0;
    bool operator==(const day_row&) const = default;
};

// A call's date and time as the log writes them ("MM-DD-YY" or "MM-DD-YYYY", "HH:MM:SS").
struct call_moment {
    fixed_text<10> date;
    fixed_text<8> time;
    bool operator==(const call_moment&) const = default;
};

// Where a call stands in the log: the offset where the part that began it starts, then
// its number among that part's calls. Earlier calls have smaller keys, so that rows
// merge in any order to the same first and last call.
struct call_key {
    std::int64_t at = 0;
    std::uint32_t seq = 0;
    auto operator<=>(const call_key&) const = default;
};

struct caller_row {
    std::uint32_t calls = 0;
    call_moment first, last;          // in log order
    call_key first_key, last_key;     // where they stand
    std::uint16_t nodes = 0;          // bit n: a call on node n (bit 0: no node line)
    std::uint32_t minutes = 0;        // of the "Minutes used:" lines of the calls
    // The real days called on, ascending, each once, in a finished series. While the
    // calls are counted, only the first `days_in_order` are: the rest came out of order
    // (a log whose dates go back), are put in order in batches (report_adding.h) and may
    // repeat a day until then.
    std::vector<report_day> days;
    std::uint32_t days_in_order = 0;
    report_day day_added = 0;         // one of them, where there are any: the last added
    // The same figures (the keys say only where the parts were cut).
    bool operator==(const caller_row& o) const {
        return calls == o.calls && first == o.first && last == o.last && nodes == o.nodes && minutes == o.minutes &&
               days == o.days;
    }
};

struct file_row {
    std::uint32_t downloads = 0;
    std::uint32_t uploads = 0;
    bool operator==(const file_row&) const = default;
};

// Door runs of one month by letter (door_letters order), "Executed Door" lines of other
// letters, and improper returns.
struct door_month {
    std::array<std::uint32_t, door_letters.size()> letters{};
    std::uint32_t runs = 0;  // every "Executed Door" line
    std::uint32_t bad_returns = 0;
    bool operator==(const door_month&) const = default;
};

// Transfer rates as the sampler takes them, per speed class (1200, 2400, 9600, 14400),
// in ten buckets of equal width over the class's window of accepted rates.
inline constexpr int rate_buckets = 10;
using rate_histogram = std::array<std::array<std::uint32_t, rate_buckets>, 4>;

// Past these many distinct names the report is not made (the run says so and fails):
// memory stays bounded whatever the log holds.
inline constexpr std::size_t most_report_callers = 1'000'000;
inline constexpr std::size_t most_report_files = 2'000'000;
// Nor past these many days from the first to the last day with a call, each of them a row
// of the days (a century of two-digit years spans 36524): a log of two calls a thousand
// years apart would be a table of 365,000 rows.
inline constexpr std::int32_t most_report_days = 40'000;

struct report_series {
    std::map<report_day, day_row> days;
    day_row undated;       // calls without a real date (none, or one that is no date)
    day_row before_calls;  // the lines before the first "CALLER #" line
    std::uint32_t calls_without_date = 0;  // no " called at " line in the call
    std::uint32_t calls_bad_date = 0;      // a date that is no real date
    std::uint32_t calls_bad_time = 0;      // no real time of day: not in `hours`

    std::array<std::uint32_t, 24> hours{};
    std::array<std::uint32_t, 7> weekdays{};  // Monday first
    // The calls with a real date and time by weekday (Monday first) and hour.
    std::array<std::array<std::uint32_t, 24>, 7> week_hours{};

    // The connects by speed: its digits as the log wrote them, leading zeros kept ("0300"
    // is not "300"); speed_order puts them in numeric order.
    std::map<std::string, std::uint32_t> speeds;
    std::uint32_t local_logons = 0;

    rows_by_name<caller_row> callers;
    rows_by_name<file_row> files;
    std::uint32_t unnamed_downloads = 0;  // "Downloaded" with no word after it
    std::uint32_t unnamed_uploads = 0;

    std::map<std::int32_t, door_month> door_months;  // year * 12 + month - 1
    door_month undated_doors;                        // in calls without a real date, or before any

    rate_histogram rates{};

    // The minutes of each node's calls (node 0: no node line); the calls with a real time
    // by node and the hour they began, and their minutes.
    std::array<std::uint32_t, node_count + 1> node_minutes{};
    std::array<std::array<std::uint32_t, 24>, node_count + 1> node_hour_calls{};
    std::array<std::array<std::uint32_t, 24>, node_count + 1> node_hour_minutes{};
    std::uint32_t minutes_unread = 0;           // "Minutes used:" lines without a number to read
    std::uint32_t transfers_without_bytes = 0;  // transfer lines that give no byte count

    // Through a date window: the days it asks for, clipped to those of the log's dated
    // calls (kept or not); the report covers every one, a day without a call as a row of
    // zeros. None without a window: the report covers the days of its calls.
    std::optional<report_day> period_first, period_last;

    // Set when more distinct names came than the bounds allow.
    bool too_many_callers = false;
    bool too_many_files = false;

    bool operator==(const report_series&) const = default;
};

// The first and the last day the report covers: those of its calls, and the window's
// period where one is set. None: no day at all.
inline std::optional<std::pair<report_day, report_day>> days_covered(const report_series& s) {
    std::optional<report_day> first = s.period_first, last = s.period_last;
    if (!s.days.empty()) {
        first = std::min(first.value_or(s.days.begin()->first), s.days.begin()->first);
        last = std::max(last.value_or(s.days.rbegin()->first), s.days.rbegin()->first);
    }
    if (!first || !last) return std::nullopt;
    return std::pair{*first, *last};
}

// The days from the first to the last day covered are more than most_report_days.
inline bool too_long_a_span(const report_series& s) {
    const auto covered = days_covered(s);
    return covered && std::int64_t{covered->second} - covered->first >= most_report_days;
}

}  // namespace talvor
