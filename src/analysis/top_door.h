// The most used lettered door, chosen when the scan has ended.
#pragma once

#include "record/call_stats.h"

namespace talvor {

void pick_top_door(call_stats& stats);

}  // namespace talvor
