// The run's part in the board's history (--history): the store opened and its one
// transaction begun before the log is read, the log told among the store's texts before
// anything is counted, what it gained added, the report's series read back from the
// store, and the commit before any output is written. --import and --check are runs of
// the store alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/date_window.h"
#include "driver/fatal.h"
#include "driver/options.h"
#include "record/report_series.h"

namespace talvor {

struct history_run;
struct history_run_deleter {
    void operator()(history_run* run) const;
};
using history_handle = std::unique_ptr<history_run, history_run_deleter>;

// Whether this build keeps a history (none on Windows).
bool history_built();

// Opens the store of --history and begins the run's transaction. Throws fatal_exit.
history_handle begin_history(const options& opts, const char* kind);

// Tells the log open on `log_fd` (named `name`) among the store's texts, before the scan
// reads it: a text that is not the one the store took ends the run (unless accepted).
void classify_history_log(history_run& run, int log_fd, const std::string& name, bool accept,
                          std::vector<failure_reason>& notes);

// Adds what the classified log gained to the store.
void take_history_log(history_run& run, std::vector<failure_reason>& notes);

// The report's series from the store, once the run is committed: its whole history, or
// the days of `window`, read on the run's threads.
report_series history_series(history_run& run, const date_window* window);

// Commits the run: what it added is kept.
void commit_history(history_run& run);

// --import or --check: the store alone. Returns the exit status; a failure's reason in
// `reason`, notes in `notes`, what goes to standard output in `out`.
int history_only(const options& opts, failure_reason& reason, std::vector<failure_reason>& notes, std::string& out);

}  // namespace talvor
