#include "analysis/scan_line.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void scan_line(console&, call_stats&, std::string_view) {} }
