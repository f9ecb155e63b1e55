// The threads of a run as the system gives them: how many cores it may use, and the
// signal mask they start with. One implementation for each kind of system
// (posix_threads.cpp, windows_threads.cpp), chosen when the program is built.
#pragma once

namespace talvor {

// The cores this process may run on (at least 1).
int available_cores();

// While it lives, threads started take no signal but the faults: a signal goes to the
// reading thread, as without threads, so that no handler runs beside its output.
class signals_kept_from_new_threads {
public:
    signals_kept_from_new_threads();
    ~signals_kept_from_new_threads();
    signals_kept_from_new_threads(const signals_kept_from_new_threads&) = delete;
    signals_kept_from_new_threads& operator=(const signals_kept_from_new_threads&) = delete;

private:
    alignas(8) unsigned char previous_[128];  // the mask before, in the system's own form
};

}  // namespace talvor
