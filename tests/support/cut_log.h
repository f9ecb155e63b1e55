// A caller log cut to a date window by hand, for tests: the calls (the lines from one
// "CALLER #" line up to the next) whose first " called at ... on MM-DD-YY" line gives a
// date in the window, with all their lines; nothing else.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace talvor::testing {

// The date of a " called at HH:MM:SS on MM-DD-YY" line, two-digit years 69-99 in the
// 1900s and the others in the 2000s; nothing for another line.
inline std::optional<std::chrono::sys_days> date_of_call_line(const std::string& line) {
    const std::size_t at = line.find(" called at ");
    if (at == std::string::npos || line.size() < at + 31) return std::nullopt;
    const std::string date = line.substr(at + 23, 8);  // after "HH:MM:SS on "
    int month = 0, day = 0, year = 0;
    if (std::sscanf(date.c_str(), "%2d-%2d-%2d", &month, &day, &year) != 3) return std::nullopt;
    year += year >= 69 ? 1900 : 2000;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                          std::chrono::day(static_cast<unsigned>(day))};
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::sys_days(ymd);
}

struct log_call {
    std::string text;  // its lines with their line ends
    std::optional<std::chrono::sys_days> date;
};

// The calls of a log; what stands before the first one is the call at index 0, undated.
inline std::vector<log_call> calls_of(const std::string& log) {
    std::vector<log_call> calls(1);
    bool dated = true;  // the lines before the first call take no date
    for (std::size_t from = 0; from < log.size();) {
        std::size_t end = log.find('\n', from);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string line = log.substr(from, end - from);
        if (line.find("CALLER #") != std::string::npos) {
            calls.push_back({});
            dated = false;
        }
        if (!dated) {
            if (const auto date = date_of_call_line(line)) {
                calls.back().date = date;
                dated = true;
            }
        }
        calls.back().text += line;
        from = end;
    }
    return calls;
}

inline std::string cut_log(const std::string& log, std::chrono::sys_days since, std::chrono::sys_days until) {
    std::string cut;
    for (const log_call& c : calls_of(log))
        if (c.date && *c.date >= since && *c.date <= until) cut += c.text;
    return cut;
}

}  // namespace talvor::testing
