// The date window of a run (--since, --until, --days): which calls of the log count.
//
// A call is the lines from one "CALLER #" line up to the next, dated by its first
// " called at " line. With a window, only the calls whose date falls in it count, with
// all their lines; the lines before the first call and the calls without a date (or
// with one that is no real date) count only when no window is given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/call_fields.h"
#include "record/call_stats.h"

namespace talvor {

// A date as a day number: consecutive days count one apart (day 0 is 01-01-1970).
using day_number = std::int32_t;

// "MM-DD-YY" or "MM-DD-YYYY" ("/" may stand for "-", a month or day may have one digit,
// blanks may follow), when it is a real date. Two-digit years are those of the call
// dates: 00-68 are 2000-2068, 69-99 are 1969-1999.
std::optional<day_number> parse_day(std::string_view text);

// The day of a calendar date, when it is a real one.
std::optional<day_number> calendar_day(int year, int month, int day);
// "YYYY-MM-DD" as ISO 8601 writes a date, when it is a real date.
std::optional<day_number> parse_iso_day(std::string_view text);
// The first and the last day of the month of `day`, and of the month before it.
std::pair<day_number, day_number> month_of(day_number day);
std::pair<day_number, day_number> month_before(day_number day);
// "YYYY-MM", a month as ISO 8601 writes it: its first and last day.
std::optional<std::pair<day_number, day_number>> parse_iso_month(std::string_view text);

// The month of `day` as year * 12 + month - 1, and back to "YYYY-MM".
std::int32_t month_index(day_number day);
std::string iso_month(std::int32_t month_index);

// "MM-DD-YYYY".
std::string format_day(day_number day);
// "YYYY-MM-DD", as ISO 8601 writes a date.
std::string iso_day(day_number day);

struct date_window {
    std::optional<day_number> since;  // the first day that counts
    std::optional<day_number> until;  // the last day that counts
    std::int32_t days = 0;            // --days N: the N days up to the log's last call; 0 for none

    bool given() const { return since || until || days > 0; }
    bool holds(day_number day) const { return (!since || day >= *since) && (!until || day <= *until); }
};

// The window of --days N once the date of the log's last call is known: the N days that
// end with it. No dated call: nothing counts.
date_window date_window_of_days(std::int32_t days, std::optional<day_number> last_call);

// "CALLER #" stands in the line: it begins a call.
bool begins_call(std::string_view line);

// A call's date as the window, the report and the ISO dates read it, from `from`, the text
// where the date stands on its line (at least as far as the record takes it and the 2
// characters after): the 8 characters the record takes, and where they end inside a year
// of fewer than four digits, the digits right after them, up to four in the year. So
// "10-04-1993" is read whole where the record keeps "10-04-19"; "10-04-93" stays as it is.
std::string_view year_past_the_record(std::string_view from);
inline std::string_view whole_call_date(std::string_view from) {
    // Most dates end the line or stand before a blank: no digit right after the 8.
    if (from.size() <= call_field_length || from[call_field_length] < '0' || from[call_field_length] > '9')
        return from.substr(0, std::min(from.size(), call_field_length));
    return year_past_the_record(from);  // the rare rest, out of line
}

// The same of the record's date and the 2 characters it keeps after it.
std::string whole_call_date(std::string_view date, std::string_view more);

// The date a " called at " line gives (whole_call_date of the text 23 after the phrase,
// empty where the line ends before); nothing for another line.
std::optional<std::string_view> call_date_text(std::string_view line);
// The same where the line's phrase stands at `at`.
inline std::string_view call_date_text(std::string_view line, std::size_t at) {
    return whole_call_date(piece_at(line, at + call_date_offset, call_field_length + call_date_more));
}

// The first and the last of a run of days, as they are added in any order.
struct day_bounds {
    std::optional<day_number> first, last;
    void add(day_number day) {
        if (!first || day < *first) first = day;
        if (!last || day > *last) last = day;
    }
    void add(const day_bounds& more) {
        if (more.first) add(*more.first);
        if (more.last) add(*more.last);
    }
};

// The calls of the log as the lines go by, and whether the record keeps each. The record
// is counted as usual; where a call (or the lines before the first one) turns out not to
// count, the record is put back as it stood where that call began. The run's bookkeeping
// (line number, log length, progress, free memory) goes on regardless.
struct call_filter {
    enum class call : std::uint8_t { none_yet, undated, inside, outside };
    date_window dates;
    call current = call::none_yet;
    call_stats at_start;  // the record as it stood where the current call began
    day_bounds seen;      // the real dates of the calls filtered, in the window or not
};

void start_call_filter(call_filter& filter, const date_window& dates, const call_stats& stats);

struct filter_step {
    bool counts = false;    // the line is to be counted
    bool put_back = false;  // the record was put back as it stood earlier
    bool rates_changed = false;  // ... and the lines it dropped had changed a rate class
};

// Before a line is counted: a line that begins a call settles the one before it, and the
// first " called at " line of a call dates it. A line that cannot count (its call is
// outside the window, or it stands before the first call) need not be counted at all.
filter_step filter_line(call_filter& filter, call_stats& stats, std::string_view line);
// The same for a line of which the caller knows whether it begins a call (begins_call).
filter_step filter_line(call_filter& filter, call_stats& stats, std::string_view line, bool begins);
// The same where the caller knows both, and where its first " called at " stands
// (called_at, or -1 for none), as the phrase finder tells them. Inline for the lines
// inside a dated call, nearly all of them, which only say whether they count; the
// lines that begin or may date a call go on out of line.
filter_step filter_call_line(call_filter& filter, call_stats& stats, std::string_view line, bool begins, int called_at);
inline filter_step filter_line(call_filter& filter, call_stats& stats, std::string_view line, bool begins,
                               int called_at) {
    if (!begins && filter.current != call_filter::call::undated) [[likely]]
        return {filter.current == call_filter::call::inside};
    return filter_call_line(filter, stats, line, begins, called_at);
}

// At the end of the log (or of the scan): the last call is settled (counts is false).
filter_step finish_call_filter(call_filter& filter, call_stats& stats);

}  // namespace talvor
