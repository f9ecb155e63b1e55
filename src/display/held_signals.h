// The signals that end the program (interrupt, quit, terminate, hang-up) held while
// the output set is open, so that none can leave a temporary behind: they are delivered
// once the files are in place or given up. And the file-size signal ignored while the
// files are written, so that a size limit comes back as a write error.
#pragma once

#include <csignal>

namespace talvor {

struct held_signals {
    sigset_t before{};
    bool held = false;
};

void hold_ending_signals(held_signals& signals);
// Any signal that came meanwhile is delivered here.
void release_ending_signals(held_signals& signals);

// A file-size limit must come back as a write error, not end the process: the signal
// it raises is ignored while the object lives, and what was there is restored.
struct file_size_signal_ignored {
    struct sigaction saved {};
    file_size_signal_ignored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved);
    }
    ~file_size_signal_ignored() { sigaction(SIGXFSZ, &saved, nullptr); }
    file_size_signal_ignored(const file_size_signal_ignored&) = delete;
    file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;
};

}  // namespace talvor
