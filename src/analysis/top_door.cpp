#include "analysis/top_door.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void pick_top_door(call_stats&) {} }
