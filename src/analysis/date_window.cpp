/*
 * Turns dates written in several forms into day numbers, and filters a log's calls by those
 * numbers. The parsers read digits through one moving position and share the check that the date
 * is real. The filter keeps its state in call_filter: start_call_filter takes a first copy of the
 * record, filter_line runs before each line is counted, and finish_call_filter closes the last
 * call. Lines of a call whose date is still unknown are counted provisionally. When the call ends,
 * the record is either copied as the new starting point or restored from the old one.
 */
#include "analysis/date_window.h"

#include <algorithm>
#include <cstdio>

#include "analysis/calendar.h"
#include "analysis/call_fields.h"
#include "analysis/phrase_rules.h"

namespace talvor {

namespace {

// Days from 01-01-1970 to a date of the proleptic Gregorian calendar.
day_number days_from_civil(int year, int month, int day) {
    // Years run from March here, so a leap day falls at the end of its year and shifts no later
    // month.
    year -= month <= 2;
    // Division truncates toward zero, so a negative year is lowered by 399 first: year -1 belongs
    // to era -1, not 0.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int year_of_era = year - era * 400;
    // Months count from March as 0, and (153 * m + 2) / 5 gives the days before month m: for May,
    // m = 2 and 308 / 5 = 61, the 31 of March and 30 of April.
    const int day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // For 01-01-1970 the era is 4 and day_of_era 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

struct civil {
    int year, month, day;
};

civil civil_from_days(day_number z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int day_of_era = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the era's last day, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, a year too many.
    const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int mp = (5 * day_of_year + 2) / 153;
    const int day = day_of_year - (153 * mp + 2) / 5 + 1;
    const int month = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the March-based year before, so they get one year
    // back.
    return {year_of_era + era * 400 + (month <= 2), month, day};
}

// Digits from `at`, between `least` and `most` of them.
std::optional<int> number_at(std::string_view text, std::size_t& at, std::size_t least, std::size_t most) {
    const std::size_t from = at;
    int value = 0;
    while (at < text.size() && at - from < most && text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
    // `at` has already moved past the digits read, even on failure, so callers give up at once.
    // Digits beyond `most` stay unread and make the caller's next check fail.
    if (at - from < least) return std::nullopt;
    return value;
}

bool separator_at(std::string_view text, std::size_t& at) {
    if (at >= text.size() || (text[at] != '-' && text[at] != '/')) return false;
    ++at;
    return true;
}

bool same_rates(const call_stats& a, const call_stats& b) {
    return a.rate_1200 == b.rate_1200 && a.rate_2400 == b.rate_2400 && a.rate_9600 == b.rate_9600 &&
           a.rate_14400 == b.rate_14400;
}

// The record as it stood at `before`, with the run's own figures as they are now.
void put_back(call_stats& stats, const call_stats& before) {
    // These two describe the reading of the log, not the calls, so they must survive the
    // assignment of the whole record.
    const std::int32_t line_number = stats.line_number;
    const std::int64_t log_length = stats.log_length;
    stats = before;
    stats.line_number = line_number;
    stats.log_length = log_length;
}

// The call (or the lines before the first) is over: the record keeps it or is put back.
// The next call begins with the record as it is then (after a put back, at_start holds
// it already, but for the run's own figures, which it does not keep).
filter_step settle(call_filter& filter, call_stats& stats) {
    filter_step step;
    if (filter.current != call_filter::call::inside) {
        step.put_back = true;
        // Compared before put_back overwrites the figures that the dropped lines changed.
        step.rates_changed = !same_rates(stats, filter.at_start);
        put_back(stats, filter.at_start);
    } else {
        filter.at_start = stats;
    }
    return step;
}

}  // namespace

static int days_in_month(int year, int month) {
    const int month_days[] = {31, 28 + is_leap_year(static_cast<std::int16_t>(year)), 31, 30, 31, 30,
                              31, 31, 30, 31, 30, 31};
    return month_days[month - 1];
}

std::optional<day_number> calendar_day(int year, int month, int day) {
    // The month is checked first because days_in_month uses it as an array index.
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    return days_from_civil(year, month, day);
}

std::optional<day_number> parse_day(std::string_view text) {
    std::size_t at = 0;
    const std::optional<int> month = number_at(text, at, 1, 2);
    if (!month || !separator_at(text, at)) return std::nullopt;
    const std::optional<int> day = number_at(text, at, 1, 2);
    if (!day || !separator_at(text, at)) return std::nullopt;
    const std::size_t year_from = at;
    std::optional<int> year = number_at(text, at, 2, 4);
    const std::size_t year_digits = at - year_from;
    // Three digits fit neither form of year. A fifth digit is left unread and fails the
    // end-of-text check below.
    if (!year || year_digits == 3) return std::nullopt;
    if (year_digits == 2) year = full_year(static_cast<std::int16_t>(*year));
    while (at < text.size() && text[at] == ' ') ++at;
    if (at != text.size()) return std::nullopt;
    return calendar_day(*year, *month, *day);
}

std::optional<day_number> parse_iso_day(std::string_view text) {
    std::size_t at = 0;
    const std::optional<int> year = number_at(text, at, 4, 4);
    if (!year || at >= text.size() || text[at++] != '-') return std::nullopt;
    const std::optional<int> month = number_at(text, at, 2, 2);
    if (!month || at >= text.size() || text[at++] != '-') return std::nullopt;
    const std::optional<int> day = number_at(text, at, 2, 2);
    if (!day || at != text.size()) return std::nullopt;
    return calendar_day(*year, *month, *day);
}

std::pair<day_number, day_number> month_of(day_number day) {
    const civil c = civil_from_days(day);
    return {days_from_civil(c.year, c.month, 1), days_from_civil(c.year, c.month, days_in_month(c.year, c.month))};
}

// The day before a month's first is the last of the previous one, across years too: from
// 01-15-2024 it steps to 12-31-2023.
std::pair<day_number, day_number> month_before(day_number day) { return month_of(month_of(day).first - 1); }

std::optional<std::pair<day_number, day_number>> parse_iso_month(std::string_view text) {
    std::size_t at = 0;
    const std::optional<int> year = number_at(text, at, 4, 4);
    if (!year || at >= text.size() || text[at++] != '-') return std::nullopt;
    const std::optional<int> month = number_at(text, at, 2, 2);
    if (!month || at != text.size()) return std::nullopt;
    const std::optional<day_number> first = calendar_day(*year, *month, 1);
    if (!first) return std::nullopt;
    return month_of(*first);
}

std::string format_day(day_number day) {
    const civil c = civil_from_days(day);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", c.month, c.day, c.year);
    return text;
}

std::int32_t month_index(day_number day) {
    const civil c = civil_from_days(day);
    return c.year * 12 + c.month - 1;
}

std::string iso_month(std::int32_t month_index) {
    // Rounds down for negative indexes, so the month stays within 1 to 12: -1 gives year -1 and
    // month 12.
    const std::int32_t year = month_index >= 0 ? month_index / 12 : (month_index - 11) / 12;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d", year, month_index - year * 12 + 1);
    return text;
}

std::string iso_day(day_number day) {
    const civil c = civil_from_days(day);
    // The fixed ten-character text below has room only for years of four digits and no sign.
    if (c.year < 0 || c.year > 9999) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
        return text;
    }
    // Digit by digit: the report writes one for each of its days in every output (some
    // 36,500 for a century), and the formatted print took more than the rest of a row.
    std::string text = "0000-00-00";
    auto two = [&](std::size_t at, int value) {
        text[at] = static_cast<char>('0' + value / 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    two(0, c.year / 100);
    two(2, c.year % 100);
    two(5, c.month);
    two(8, c.day);
    return text;
}

date_window date_window_of_days(std::int32_t days, std::optional<day_number> last_call) {
    date_window w;
    w.days = days;
    if (last_call) {
        // Both ends count, hence the 1: 7 days ending on day 100 begin on day 94.
        w.since = *last_call - (days - 1);
        w.until = *last_call;
    } else {
        // Leaving both ends unset would do the opposite, since holds() accepts every day without
        // bounds.
        w.since = 1;  // an empty window
        w.until = 0;
    }
    return w;
}

bool begins_call(std::string_view line) {
    // Few lines hold a "#" at all: look for that, then for the rest of the phrase before it.
    constexpr std::string_view phrase = phrase_rules[caller_rule].phrase;
    // The search below takes each "#" as the phrase's last character.
    static_assert(phrase.back() == '#');
    // Starting at phrase.size() - 1 keeps at + 1 - phrase.size() from wrapping below zero.
    for (std::size_t at = line.find('#', phrase.size() - 1); at != std::string_view::npos; at = line.find('#', at + 1))
        if (line.compare(at + 1 - phrase.size(), phrase.size(), phrase) == 0) return true;
    return false;
}

std::string_view year_past_the_record(std::string_view from) {
    std::size_t n = std::min(from.size(), call_field_length);
    if (n == call_field_length) {
        // The year's digits at the end of the 8, after its separator: fewer than four go on.
        std::size_t digits = 0;
        while (digits < n && from[n - 1 - digits] >= '0' && from[n - 1 - digits] <= '9') ++digits;
        // "10-04-19" ends in 2 digits after a separator, so a following "93" is taken; "1-4-1993"
        // already has 4 and takes none.
        const bool year_at_end = digits > 0 && digits < 4 && digits < n &&
                                 (from[n - 1 - digits] == '-' || from[n - 1 - digits] == '/');
        if (year_at_end)
            for (; digits < 4 && n < from.size() && from[n] >= '0' && from[n] <= '9'; ++digits) ++n;
    }
    return from.substr(0, n);
}

std::string whole_call_date(std::string_view date, std::string_view more) {
    std::string text(date);
    if (date.size() == call_field_length) text += more;
    // The inner result is a view into the local `text`, so it is copied before that goes away.
    return std::string(whole_call_date(std::string_view(text)));
}

std::optional<std::string_view> call_date_text(std::string_view line) {
    const std::size_t at = line.find(phrase_rules[call_time_rule].phrase);
    if (at == std::string_view::npos) return std::nullopt;
    return call_date_text(line, at);
}

void start_call_filter(call_filter& filter, const date_window& dates, const call_stats& stats) {
    filter.dates = dates;
    filter.current = call_filter::call::none_yet;
    // Lines before the first call are undone to this copy when that call begins.
    filter.at_start = stats;
    filter.seen = {};
}

filter_step filter_line(call_filter& filter, call_stats& stats, std::string_view line) {
    return filter_line(filter, stats, line, begins_call(line));
}

filter_step filter_line(call_filter& filter, call_stats& stats, std::string_view line, bool begins) {
    // Only a call not yet dated, or one that begins here, looks for its date.
    const bool dating = begins || filter.current == call_filter::call::undated;
    const std::size_t at = dating ? line.find(phrase_rules[call_time_rule].phrase) : std::string_view::npos;
    return filter_line(filter, stats, line, begins, at == std::string_view::npos ? -1 : static_cast<int>(at));
}

filter_step filter_call_line(call_filter& filter, call_stats& stats, std::string_view line, bool begins,
                             int called_at) {
    using call = call_filter::call;
    filter_step step;
    if (begins) {
        // settle judges the finished call by filter.current, so it must run before the state
        // becomes undated.
        step = settle(filter, stats);
        filter.current = call::undated;
    }
    // Not an else: the line that begins a call may also date it. Once dated, a call ignores later
    // dates.
    if (filter.current == call::undated && called_at >= 0) {
        const std::optional<day_number> day = parse_day(call_date_text(line, static_cast<std::size_t>(called_at)));
        if (day) filter.seen.add(*day);
        // A call with an unreadable date is outside even when the window has no bounds. What its
        // earlier lines added stays in the record until settle puts it back.
        filter.current = day && filter.dates.holds(*day) ? call::inside : call::outside;
    }
    step.counts = filter.current == call::inside || filter.current == call::undated;
    return step;
}

filter_step finish_call_filter(call_filter& filter, call_stats& stats) {
    const filter_step step = settle(filter, stats);
    // From here lines no longer count until another one begins a call.
    filter.current = call_filter::call::none_yet;
    return step;
}

}  // namespace talvor
