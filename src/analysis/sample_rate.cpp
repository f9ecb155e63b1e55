#include "analysis/sample_rate.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void sample_rate(console&, call_stats&, std::string_view) {}
void show_rate_line(console&, const call_stats&) {} }
