// The date of the log's last call, which --days needs before the log is counted.
#pragma once

#include <optional>

#include "analysis/date_window.h"
#include "driver/log_reader.h"
#include "driver/fatal.h"

namespace talvor {

// Gives the date of the log's last call that has a real date (nothing when none has), as
// reading it from where it stands to its end finds it, leaving `log` where it was: a
// plain log is read from its end backwards until that call (and looked through once for
// a Ctrl-Z, which ends the text), a compressed one from its start. A log that cannot be
// read twice (standard input from a pipe) is first copied whole to a temporary file in
// $TMPDIR (or /tmp), which `log` then reads. False when that copy or the read fails;
// `failure` then says which file and why: the log, or the directory where the
// temporary could not be made or written.
bool find_last_call(log_reader& log, std::optional<day_number>& last_call, failure_reason& failure);

}  // namespace talvor
