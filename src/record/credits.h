// The program's title and its two credit texts: the banner of the status screen and line 1
// of every display file show them.
#pragma once

#include <string_view>

namespace talvor {

inline constexpr std::string_view program_title = "TALVOR v1.2 ";
inline constexpr std::string_view credit_first = "Caller statistics tool";      // 22 characters
inline constexpr std::string_view credit_second = "Written by the sysop team";  // 25 characters

static_assert(credit_first.size() == 22 && credit_second.size() == 25);

}  // namespace talvor
