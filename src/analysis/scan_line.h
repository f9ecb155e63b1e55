// What one caller-log line does to the statistics: the 76 phrases, the caller number,
// the call date and time, the speed class and the door-line echo, each changed value
// repainted in its cell at once.
#pragma once

#include <string_view>

#include "console/console.h"
#include "record/call_stats.h"

namespace talvor {

// `line`: the piece of the log as the read loop delivers it (at most 95 characters, no
// newline, already cut at its first NUL).
void scan_line(console& con, call_stats& stats, std::string_view line);

// The same for a line that may be read up to line_padding (phrase_finder.h) bytes past
// its end, as the pieces of the log reader can.
void scan_padded_line(console& con, call_stats& stats, std::string_view line);

}  // namespace talvor
