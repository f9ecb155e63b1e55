// What a counted line changed that the status screen shows in cells that keep traces of
// earlier writes (a shorter text leaves the tail of a longer one). The analysis reports
// it for the few lines that do such a thing; the screen brings its shadows up to date.
#pragma once

namespace talvor {

struct line_changes {
    bool caller_number = false;  // a "CALLER #" line: the number was captured
    bool call_time = false;      // a " called at " line: the date and time were captured
    bool door_line = false;      // a lettered door ran: the line is echoed on the door row
    bool rate_line = false;      // a Z or E line changed the rate line's figures, or was the first
    // Which counters of the per-day averages the line added 1 to.
    bool counted_caller = false;
    bool counted_download = false;
    bool counted_door = false;
};

}  // namespace talvor
