// The two bulletin display files, <base>.BBS and <base>.CLR.
#pragma once

#include <csignal>
#include <string_view>

#include "console/console.h"
#include "display/output_file.h"
#include "record/call_stats.h"

namespace talvor {

struct display_files {
    output_file plain;  // <base>.BBS
    output_file ansi;   // <base>.CLR
    // While the temporaries exist, the signals that end the program (interrupt, quit,
    // terminate, hang-up) wait, so that none can leave a temporary behind; they are
    // delivered once the files are in place or given up.
    sigset_t signals_before{};
    bool signals_held = false;

    display_files() = default;
    display_files(const display_files&) = delete;
    display_files& operator=(const display_files&) = delete;
    ~display_files();
};

// Opens <base>.BBS, then <base>.CLR (the base name exactly as typed). A file that cannot
// be opened ends the run with "Cannot open: \"%s\"\n" and its upper-cased name; nothing
// on disk is changed.
void open_display_files(console& con, display_files& files, std::string_view base);

// The 22 lines of each file, one block per line on row 24 of the status screen.
void write_plain_display(console& con, call_stats& stats, output_file& plain);
void write_ansi_display(console& con, call_stats& stats, output_file& ansi);

// Flushes both files and puts them in place of any earlier ones, both or neither. A
// failure ends the run with "Cannot write: \"%s\"\n"; the earlier files are then left
// exactly as they were.
void close_display_files(console& con, display_files& files);

}  // namespace talvor
