// One run of the program, from the banner to the closing screen.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "driver/options.h"
#include "driver/fatal.h"

namespace talvor {

// Lines the read loop counts between two questions to the view whether a frame is due.
inline constexpr int lines_between_frame_looks = 256;

// Returns the exit status: 0 for a normal run, 255 for a fatal failure, whose reason then
// goes to `*reason` (when given) for the caller to report once the terminal is handed back.
// What the run leaves for standard output once the terminal is handed back (the JSON
// record of `--json -`) is put in `*later_stdout`; without it, such a record is not made.
// Problems that did not end the run (a kept earlier file that could not be removed) go
// to `*notes`, to be reported the same way.
int run_talvor(console& con, const options& opts, failure_reason* reason = nullptr,
               std::string* later_stdout = nullptr, std::vector<failure_reason>* notes = nullptr);

}  // namespace talvor
