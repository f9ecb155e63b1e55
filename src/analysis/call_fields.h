// Where the lines of a call hold what the record takes from them.
#pragma once

#include <cstddef>
#include <string_view>

namespace talvor {

// A " called at " line: the time is the 8 characters right after the phrase (11
// characters long), the date the 8 that start 4 characters after the time.
inline constexpr std::size_t call_time_offset = 11;
inline constexpr std::size_t call_date_offset = 23;
inline constexpr std::size_t call_field_length = 8;
// The record keeps the 2 characters after the date apart: the rest of a four-digit year
// the 8 cut ("10-04-1993" is "10-04-19" and "93").
inline constexpr std::size_t call_date_more = 2;

// `text` from `from` on, at most `count` characters; empty where the line ends before.
inline std::string_view piece_at(std::string_view line, std::size_t from, std::size_t count) {
    return from < line.size() ? line.substr(from, count) : std::string_view{};
}

}  // namespace talvor
