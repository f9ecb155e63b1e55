// The report's series as the JSON record's `report` member (the manual lists it).
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "display/json_record.h"
#include "record/report_series.h"

namespace talvor {

// All of it but the rows of the days, weeks and months, which are written as text after
// its last member (append_report_rows_json). The run's facts give the heading: the title
// and the window asked for.
nlohmann::ordered_json report_json(const report_series& series, const run_facts& facts);

// The members "days", "weeks" and "months" of the report member as its text in the
// record (an object at depth 1 of a record dumped with an indent of 2), each after a
// comma: one object per day of the report (every_day) and per ISO week and month
// (every_period).
void append_report_rows_json(std::string& out, const report_series& series);

}  // namespace talvor
