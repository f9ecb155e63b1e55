// The bulletin as one text: its 22 lines as runs of code page 437 text, each run with
// the colour it starts. Every display file is this text written out by a sink of its
// own (bulletin_sinks.h): plain text, ANSI colours, an HTML page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "record/call_stats.h"

namespace talvor {

// The colour a run starts: `unchanged` keeps what stands, `reset` returns to the
// reader's default, the others are the bold (bright) colours.
enum class ink : std::uint8_t { unchanged, reset, cyan, white, blue, yellow, green, red, magenta };

struct text_run {
    talvor::ink ink = ink::unchanged;
    std::string text;  // code page 437, no line end
};

using bulletin_line = std::vector<text_run>;

inline constexpr int bulletin_line_count = 22;
using bulletin = std::array<bulletin_line, bulletin_line_count>;

// The bulletin of the record. The last line has no line end in any file.
bulletin compose_bulletin(const call_stats& stats);

}  // namespace talvor
