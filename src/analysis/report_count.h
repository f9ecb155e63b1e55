// The board's report as its writers read it: the series (record/report_series.h) and
// what they ask of it. The scan counts the series through report_parts.h.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

// The speeds in numeric order.
bool speed_order(const std::string& a, const std::string& b);

// The day of `moment`'s date, when it is a real one; the hour of its time.
std::optional<report_day> real_day(const call_moment& moment);
int real_hour(const call_moment& moment);  // -1: no real time of day

// The distinct callers of each day.
std::map<report_day, std::uint32_t> callers_by_day(const report_series& s);

// The rated classes in the order of rate_histogram, and the rates bucket b of class c
// holds (both included).
inline constexpr std::array<speed_class, 4> report_rate_classes = {speed_class::s1200, speed_class::s2400,
                                                                   speed_class::s9600, speed_class::s14400};
std::pair<std::uint32_t, std::uint32_t> rate_bucket_bounds(speed_class c, int b);

// The callers, and the files by downloads or uploads, most first (ties by name), at
// most `most` of them (0: all).
std::vector<const std::pair<const std::string, caller_row>*> top_callers(const report_series& s, std::size_t most);
std::vector<const std::pair<const std::string, file_row>*> top_files(const report_series& s, bool uploads,
                                                                     std::size_t most);

}  // namespace talvor
