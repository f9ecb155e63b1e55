// The bulletin display files, <base>.BBS and <base>.CLR, and the extra files asked for
// on the command line: one set, written whole and put in place all together or not at all.
#pragma once

#include <array>
#include <string_view>

#include "output/file_set.h"
#include "output/output_file.h"
#include "record/call_stats.h"

namespace talvor {

struct display_files {
    output_file plain;  // <base>.BBS
    output_file ansi;   // <base>.CLR
    output_file html;   // the bulletin as a web page, when asked for
    output_file json;   // the record as JSON, when asked for in a file
    output_file report;  // the board's report as a web page, when asked for
    std::array<output_file, 5> csv;  // the report's tables in a directory (csv_leaves), when asked for
    file_set set;       // declared last: given up before the files it names
};

// The extra files asked for on the command line; an empty name is not asked for.
struct extra_names {
    std::string_view html, json;
    std::string_view report = {}, csv_dir = {};  // the CSV files go into csv_dir
};

// Opens <base>.BBS, then <base>.CLR (the base name exactly as typed), then the extra
// files, as one set: locked, with their temporaries made. On failure, the file that
// cannot be opened; nothing on disk is changed. A name that is already one of the set's
// files cannot be opened again. An extra name that stands for a stream (standard
// output, /dev/fd/N, a pipe, a terminal) is written to as a stream once the files are in
// place, never replaced.
file_failure open_display_files(display_files& files, std::string_view base, const extra_names& extras = {});

// Writes every open file of the set and puts them in place of any earlier ones, all or
// none. On failure, the file that could not be written; the earlier files are then as
// they were.
file_failure close_display_files(display_files& files);

}  // namespace talvor
