#include "screen/progress.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void show_progress(console&, call_stats&, std::int64_t) {}
void show_free_memory(console&, call_stats&) {} }
