// The report's series as the JSON record's `report` member (the manual lists it).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "record/report_series.h"

namespace talvor {

nlohmann::ordered_json report_json(const report_series& series);

}  // namespace talvor
