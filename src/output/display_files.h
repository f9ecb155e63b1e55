// The bulletin display files, <base>.BBS and <base>.CLR, and the extra files asked for
// on the command line: one set, written whole and put in place all together or not at all.
#pragma once

#include <deque>
#include <span>
#include <string_view>
#include <vector>

#include "output/file_set.h"
#include "output/output_file.h"
#include "record/call_stats.h"

namespace talvor {

struct display_files {
    output_file plain;  // <base>.BBS
    output_file ansi;   // <base>.CLR
    std::deque<output_file> extra;  // the extra outputs' files, in the order they were given
    file_set set;       // declared last: given up before the files it names
};

// An extra output asked for on the command line: one file, or files in a directory.
struct extra_output {
    std::string_view name;  // the file, or the directory of `leaves`
    std::span<const char* const> leaves = {};
};

// Opens <base>.BBS, then <base>.CLR (the base name exactly as typed), then the extra
// outputs' files in turn, as one set: locked, with their temporaries made. On failure,
// the file that cannot be opened; nothing on disk is changed. A name that is already one
// of the set's files cannot be opened again. An extra file named by itself that stands
// for a stream (standard output, /dev/fd/N, a pipe, a terminal) is written to as a
// stream once the files are in place, never replaced.
file_failure open_display_files(display_files& files, std::string_view base,
                                const std::vector<extra_output>& extras = {});

// Writes every open file of the set and puts them in place of any earlier ones, all or
// none. On failure, the file that could not be written; the earlier files are then as
// they were.
file_failure close_display_files(display_files& files);

}  // namespace talvor
