// Now, as RFC 3339 writes a time in UTC ("2026-12-25T04:15:00Z"): when a run made its
// outputs, and when it took the history.
#pragma once

#include <ctime>
#include <string>

namespace talvor {

inline std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    if (::gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace talvor
