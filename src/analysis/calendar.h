// Calendar arithmetic on the call dates.
#pragma once

#include <cstdint>
#include <string_view>

namespace talvor {

struct log_date {
    std::int16_t month = 0;
    std::int16_t day = 0;
    std::int16_t year = 0;
    std::int16_t year_day = 0;
};

// The four-digit year of a date's third field: 0-68 -> 2000-2068, 69-99 -> 1969-1999.
std::int16_t full_year(std::int16_t year);
log_date parse_date(std::string_view text);
int is_leap_year(std::int16_t year);
void day_of_year(log_date& date);
int days_in_year(std::int16_t year);
std::int32_t days_between(std::string_view first, std::string_view second);

}  // namespace talvor
