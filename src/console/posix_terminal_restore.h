// Every change this process makes to its terminal is recorded as a step that undoes it;
// the steps are undone in reverse order. Undoing only writes fixed bytes and sets
// terminal modes, so it is also safe inside a signal handler.
#pragma once

#include <termios.h>

#include <string_view>

namespace talvor {

// The modes of terminal `fd` are about to change from `original`.
void record_mode_change(int fd, const termios& original);
// Output written to terminal `fd` is about to change a state that `undo_bytes` puts
// back (at most 15 bytes, such as the cursor shown again or the colours reset).
void record_output_change(int fd, std::string_view undo_bytes);

// Undoes every recorded step, the latest first. `forget`: the steps are done with (a
// later call does nothing); otherwise they stay recorded, for a suspend that comes back.
// A terminal of which the process is not in the foreground is left alone: changing it
// from the background would stop the process, and its shell has taken it back already.
void undo_terminal_changes(bool forget);

// Whether this process is in the foreground of terminal `fd` (or `fd` is no terminal),
// so that it may change the terminal's modes or write to it without being stopped.
bool in_foreground(int fd);

}  // namespace talvor
