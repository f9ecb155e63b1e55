// The report's series as the JSON record's `report` member (the manual lists it).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "display/json_record.h"
#include "record/report_series.h"

namespace talvor {

// The run's facts give the heading: the title and the window asked for.
nlohmann::ordered_json report_json(const report_series& series, const run_facts& facts);

}  // namespace talvor
