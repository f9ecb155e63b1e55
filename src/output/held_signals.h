// The signals that end the program (interrupt, quit, terminate, hang-up) held while
// the output set is open, so that none can leave a temporary behind: they are delivered
// once the files are in place or given up. And the file-size signal ignored while the
// files are written, so that a size limit comes back as a write error. One
// implementation for each kind of system, chosen when the program is built.
#pragma once

namespace talvor {

struct held_signals {
    alignas(8) unsigned char before[128] = {};  // the signal mask before, in the system's own form
    bool held = false;
};

void hold_ending_signals(held_signals& signals);
// Any signal that came meanwhile is delivered here.
void release_ending_signals(held_signals& signals);

// A file-size limit must come back as a write error, not end the process: the signal
// it raises is ignored while the object lives, and what was there is restored.
class file_size_signal_ignored {
public:
    file_size_signal_ignored();
    ~file_size_signal_ignored();
    file_size_signal_ignored(const file_size_signal_ignored&) = delete;
    file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;

private:
    alignas(8) unsigned char saved_[256];  // the action before, in the system's own form
};

}  // namespace talvor
