#include "analysis/calendar.h"

namespace talvor {

namespace {

// Days in the year before the first day of month k + 1; entry 12 is the year's length.
constexpr std::int16_t days_before_month[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

bool is_separator(char c) { return c == '/' || c == '-'; }
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The number at the front of `field` the way atol reads it (blanks, a sign, digits), kept
// to its low 16 bits read as signed. Wrapping arithmetic keeps those bits exact.
std::int16_t field_value(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && is_blank(field[i])) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    std::uint16_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(field[i] - '0'));
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

// Reads the field that starts at `at` and leaves `at` on the separator or end after it.
std::int16_t next_field(std::string_view text, std::size_t& at) {
    std::size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    const std::int16_t value = field_value(text.substr(at, end - at));
    at = end;
    return value;
}

// Multiples of k among the years up to y, counted from a fixed origin (floor division),
// so that the difference of two counts is exact for negative years too.
std::int32_t multiples_up_to(std::int32_t y, std::int32_t k) { return y >= 0 ? y / k : -((-y + k - 1) / k); }

std::int32_t leap_years_up_to(std::int32_t y) {
    return multiples_up_to(y, 4) - multiples_up_to(y, 100) + multiples_up_to(y, 400);
}

}  // namespace

std::int16_t full_year(std::int16_t year) {
    // A two-digit year is windowed as POSIX reads one: 00-68 are 2000-2068, 69-99 are
    // 1969-1999. A negative year still has 1900 added; years from 100 on are taken as written.
    if (year >= 0 && year <= 68) return static_cast<std::int16_t>(year + 2000);
    if (year < 100) return static_cast<std::int16_t>(year + 1900);
    return year;
}

log_date parse_date(std::string_view text) {
    log_date date;
    std::size_t at = 0;
    date.month = next_field(text, at);
    if (at >= text.size()) return date;
    ++at;
    date.day = next_field(text, at);
    if (at >= text.size()) return date;
    ++at;
    date.year = full_year(next_field(text, at));
    return date;
}

int is_leap_year(std::int16_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

void day_of_year(log_date& date) {
    // A month outside 1 to 13 adds no days of its own: year_day is then the day.
    const int before =
        date.month >= 1 && date.month <= 13 ? days_before_month[is_leap_year(date.year)][date.month - 1] : 0;
    date.year_day = static_cast<std::int16_t>(before + date.day);
}

int days_in_year(std::int16_t year) { return days_before_month[is_leap_year(year)][12]; }

std::int32_t days_between(std::string_view first, std::string_view second) {
    log_date a = parse_date(first);
    log_date b = parse_date(second);
    day_of_year(a);
    day_of_year(b);
    const bool first_is_later = a.year > b.year || (a.year == b.year && a.year_day > b.year_day);
    const log_date& earlier = first_is_later ? b : a;
    const log_date& later = first_is_later ? a : b;
    if (earlier.year == later.year) return later.year_day - earlier.year_day;
    std::int32_t days = days_in_year(earlier.year) - earlier.year_day + later.year_day;
    // Every whole year between the two: 365 days each and one more for each leap year.
    const std::int32_t whole_years = later.year - earlier.year - 1;
    days += 365 * whole_years + leap_years_up_to(later.year - 1) - leap_years_up_to(earlier.year);
    return days;
}

}  // namespace talvor
