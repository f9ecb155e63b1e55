// Every field of the statistics record by name, for comparing two records field by field
// and for finding which counters a line changed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "record/call_stats.h"

namespace talvor::testing {

// Every counter of the record, named like its field ("speed_calls[2400]", "node_calls[3]",
// "door_runs[K]").
std::vector<std::pair<std::string, std::int32_t>> counters(const call_stats& s);

// The counters that are not 0, as "name=value" joined by blanks.
std::string nonzero_counters(const call_stats& s);

// Every field of the record, counters, texts, flags, rates and the rest, as "name=value".
std::vector<std::string> all_fields(const call_stats& s);

}  // namespace talvor::testing
