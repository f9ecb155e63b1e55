#include "analysis/calendar.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void show_daily_averages(console&, call_stats& s) { if (s.day_span == 0) s.day_span = 1; } }
