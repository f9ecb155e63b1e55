// The callers of the report under pseudonyms (--anonymous), for a board that puts its
// report on the web.
#pragma once

#include <cstdint>

#include "record/report_series.h"

namespace talvor {

// Renames every caller of the series "caller N", N from 1 to the count of callers, each
// number once, dealt in an order drawn from `seed`: a number says nothing of the name,
// of its rank, or of when the caller first called, and a run of another seed deals them
// anew, so that one report's number cannot be followed into the next. The rows stay as
// they were, so that each writer shows one caller under one number.
void give_pseudonyms(report_series& series, std::uint64_t seed);

}  // namespace talvor
