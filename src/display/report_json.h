// The report's series as the JSON record's `report` member (the manual lists it).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "record/report_series.h"

namespace talvor {

nlohmann::ordered_json report_json(const report_series& series);

// "YYYY-MM-DDTHH:MM:SS" of a call's date and time, when both are real; empty otherwise.
std::string iso_moment(const call_moment& moment);

// The names the report gives the weekdays, Monday first.
inline constexpr const char* weekday_names[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};

}  // namespace talvor
