// What the output set could not do, reported by the driver: the run's own message on
// standard output, and the reasons (which call failed on which file, and why) for main
// to give on standard error once the terminal is handed back.
#pragma once

#include <vector>

#include "console/console.h"
#include "driver/fatal.h"
#include "output/file_set.h"

namespace talvor {

// "cannot remove '/bbs/.talvor-STATS.BBS.old': Input/output error", as a reason.
failure_reason reason_of(const file_problem& problem);

// Problems that did not fail the run, added to `notes`.
void note_file_problems(const std::vector<file_problem>& problems, std::vector<failure_reason>& notes);

// Ends the run with "Cannot open: \"%s\"\n" or "Cannot write: \"%s\"\n" for the file
// that failed (exit status 255) and its reason; the set's other problems go to `notes`.
[[noreturn]] void fail_on_files(console& con, const file_failure& failure, const std::vector<file_problem>& problems,
                                std::vector<failure_reason>& notes);

}  // namespace talvor
