// A build without the board's history (Windows, where Debian has no SQLite to link, or
// a machine without it): --history is refused with the reason.
#include "driver/history_run.h"

namespace talvor {

struct history_run {};

void history_run_deleter::operator()(history_run* run) const { delete run; }

bool history_built() { return false; }

namespace {

[[noreturn]] void not_built(const options& opts) {
    throw fatal_exit{exit_failure,
                     {.action = "cannot use the history",
                      .path = opts.history,
                      .why = "this build keeps no history: it was built without the SQLite library"}};
}

}  // namespace

history_handle begin_history(const options& opts, const char*) { not_built(opts); }
void classify_history_log(history_run&, int, const std::string&, bool, std::vector<failure_reason>&) {}
void take_history_log(history_run&, std::vector<failure_reason>&) {}
report_series history_series(history_run&, const date_window*) { return {}; }
void commit_history(history_run&) {}

int history_only(const options& opts, failure_reason& reason, std::vector<failure_reason>&, std::string&) {
    try {
        not_built(opts);
    } catch (fatal_exit& failure) {
        reason = std::move(failure.reason);
        return failure.status;
    }
}

}  // namespace talvor
