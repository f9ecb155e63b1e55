// The calendar arithmetic on arbitrary date texts, against the standard library's civil
// calendar and strtoll:
// - parse_date takes the month, day and year fields as strtoll reads them, kept to their
//   low 16 bits, a present year 0-68 read as 20xx and one below 0 or 69-99 as 19xx,
//   and leaves year_day 0;
// - is_leap_year and days_in_year agree with the Gregorian calendar for every year;
// - days_between is symmetric, 0 for equal texts, and the difference of the two dates'
//   day numbers (January 1st of the year plus year_day); for real dates that is their
//   distance in days.
// - parse_day (the date window's) accepts a text only when it is a real date, whose day
//   number is the standard library's and which format_day writes back as the same day.
// The input is two texts separated by a line feed, and two dates built from its first
// eight bytes.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/calendar.h"
#include "analysis/date_window.h"

namespace {

using talvor::log_date;
namespace chr = std::chrono;

[[noreturn]] void fault(const char* what, std::string_view a, std::string_view b = {}) {
    std::fprintf(stderr, "invariant broken: %s\n[%.*s] [%.*s]\n", what, static_cast<int>(a.size()), a.data(),
                 static_cast<int>(b.size()), b.data());
    std::abort();
}

bool is_separator(char c) { return c == '-' || c == '/'; }

// strtoll's reading of a field, to its low 16 bits; false when the field's digits are
// too many for strtoll to read exactly.
bool field_by_strtoll(std::string_view field, std::int16_t& value) {
    const std::string text(field);
    std::size_t digits = 0;
    for (char c : text) digits += c >= '0' && c <= '9';
    if (digits > 18) return false;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(std::strtoll(text.c_str(), nullptr, 10)));
    return true;
}

void check_parse(std::string_view text) {
    const log_date date = talvor::parse_date(text);
    if (date.year_day != 0) fault("parse_date set year_day", text);
    std::int16_t fields[3] = {0, 0, 0};
    std::size_t at = 0;
    int present = 0;
    for (; present < 3; ++present) {
        std::size_t end = at;
        while (end < text.size() && !is_separator(text[end])) ++end;
        if (!field_by_strtoll(text.substr(at, end - at), fields[present])) return;
        if (end >= text.size()) {
            ++present;
            break;
        }
        at = end + 1;
    }
    if (present == 3 && fields[2] < 100)
        fields[2] = static_cast<std::int16_t>(fields[2] + (fields[2] >= 0 && fields[2] < 69 ? 2000 : 1900));
    if (date.month != fields[0] || date.day != fields[1] || date.year != fields[2]) fault("parse_date fields", text);
}

bool gregorian_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1970-01-01 to January 1st of `year`, for any 16-bit year.
std::int64_t new_year_day(int year) {
    if (year == -32768) return new_year_day(-32767) - (gregorian_leap(-32768) ? 366 : 365);
    return chr::sys_days(chr::year(year) / 1 / 1).time_since_epoch().count();
}

void check_year(std::int16_t year) {
    const bool leap = year != -32768 ? chr::year(year).is_leap() : gregorian_leap(year);
    if (talvor::is_leap_year(year) != (leap ? 1 : 0)) fault("is_leap_year", std::to_string(year));
    if (talvor::days_in_year(year) != (leap ? 366 : 365)) fault("days_in_year", std::to_string(year));
}

std::int64_t day_number(std::string_view text) {
    log_date date = talvor::parse_date(text);
    talvor::day_of_year(date);
    return new_year_day(date.year) + date.year_day;
}

void check_span(std::string_view a, std::string_view b) {
    const std::int32_t span = talvor::days_between(a, b);
    if (talvor::days_between(b, a) != span) fault("days_between depends on the order", a, b);
    if (talvor::days_between(a, a) != 0) fault("days_between of a text with itself", a);
    log_date da = talvor::parse_date(a), db = talvor::parse_date(b);
    talvor::day_of_year(da);
    talvor::day_of_year(db);
    const bool a_later = da.year > db.year || (da.year == db.year && da.year_day > db.year_day);
    const std::int64_t expected = a_later ? day_number(a) - day_number(b) : day_number(b) - day_number(a);
    if (span != expected) fault("days_between is not the difference of the day numbers", a, b);
}

// A real date, written the way a log writes it; `year` 100 to 32767 (no minus sign can
// be written) or 0 to 99 for 2000-2068 and 1969-1999.
struct civil {
    int year, month, day;
    std::string text;
};

civil make_date(const std::uint8_t* bytes) {
    const int raw_year = (bytes[0] << 8 | bytes[1]) % 32768;
    const int month = 1 + bytes[2] % 12;
    const int written_year = raw_year;
    const int year = raw_year < 69 ? raw_year + 2000 : raw_year < 100 ? raw_year + 1900 : raw_year;
    const auto last = chr::year_month_day_last(chr::year(year), chr::month_day_last(chr::month(month)));
    const int day = 1 + bytes[3] % static_cast<int>(static_cast<unsigned>(last.day()));
    const char separator = bytes[3] & 0x80 ? '/' : '-';
    char text[32];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", month, separator, day, separator, written_year);
    return {year, month, day, text};
}

void check_real_dates(const std::uint8_t* bytes) {
    const civil a = make_date(bytes), b = make_date(bytes + 4);
    auto days = [](const civil& c) {
        return chr::sys_days(chr::year(c.year) / c.month / c.day).time_since_epoch().count();
    };
    const std::int64_t distance = std::llabs(days(a) - days(b));
    if (talvor::days_between(a.text, b.text) != distance) fault("days_between of two real dates", a.text, b.text);
    log_date d = talvor::parse_date(a.text);
    talvor::day_of_year(d);
    if (d.year_day != days(a) - new_year_day(a.year) + 1) fault("day_of_year of a real date", a.text);
}

}  // namespace

void check_window_day(std::string_view text) {
    const std::optional<talvor::day_number> day = talvor::parse_day(text);
    if (!day) return;
    const std::string written = talvor::format_day(*day);
    const std::optional<talvor::day_number> again = talvor::parse_day(written);
    if (!again || *again != *day) fault("format_day does not read back", text, written);
    unsigned month = 0, day_of_month = 0;
    int year = 0;
    if (std::sscanf(written.c_str(), "%2u-%2u-%d", &month, &day_of_month, &year) != 3) fault("format_day", written);
    const chr::year_month_day ymd{chr::year(year), chr::month(month), chr::day(day_of_month)};
    if (!ymd.ok()) fault("parse_day took no real date", text, written);
    if (chr::sys_days(ymd).time_since_epoch().count() != *day) fault("parse_day's day number", text, written);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string_view a = input.substr(0, split);
    const std::string_view b = split == std::string_view::npos ? a : input.substr(split + 1);
    check_parse(a);
    check_parse(b);
    check_window_day(a);
    check_span(a, b);
    check_year(talvor::parse_date(a).year);
    check_year(talvor::parse_date(a).day);
    if (size >= 8) check_real_dates(data);
    return 0;
}
