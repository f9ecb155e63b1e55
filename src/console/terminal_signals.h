// What the signal handlers tell the terminal view and keyboard: flags set in the
// handler and taken in normal code.
#pragma once

#include <csignal>

namespace talvor {

struct terminal_signal_flags {
    volatile std::sig_atomic_t resized = 0;  // SIGWINCH: the terminal's size may have changed
    volatile std::sig_atomic_t resumed = 0;  // SIGCONT: the terminal's content is unknown
    // The last terminal row of the painted screen area, 0 while nothing is painted;
    // a handler that leaves the terminal puts the cursor below it.
    volatile std::sig_atomic_t bottom_row = 0;
};

extern terminal_signal_flags terminal_signals;

}  // namespace talvor
