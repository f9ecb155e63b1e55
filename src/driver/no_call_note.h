// The warning of a run that counted no call, which says why: a key stopped the reading
// first, the window holds no call, or the log has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "driver/fatal.h"

namespace talvor {

struct no_call_facts {
    std::string log_path = {};                         // the log as it was opened
    std::optional<std::int32_t> stopped_at_line = {};  // a key stopped the reading at this line
    bool windowed = false;                             // --since, --until, --days or --month
    std::string since = {}, until = {};                // the window's ends, MM-DD-YYYY; empty when open
    std::int32_t days = 0;                             // --days N; 0 when not given
    bool files_kept = false;                           // --keep-if-no-call: nothing was written
};

// "talvor: stopped by a key at line 1 of '<log>' before any call was counted; the
// bulletins show zeros", "no call in the window <since> to <until> of '<log>'", or
// "no call found in '<log>'", each ending in what became of the files.
failure_reason no_call_note(const no_call_facts& facts);

}  // namespace talvor
