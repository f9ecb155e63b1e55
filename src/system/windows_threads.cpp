#include <thread>

#include "system/threads.h"

namespace talvor {

int available_cores() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

// Windows delivers no signals to threads: the console's interrupts come on a thread of
// the system's own, whatever threads the run has.
signals_kept_from_new_threads::signals_kept_from_new_threads() : previous_{} {}
signals_kept_from_new_threads::~signals_kept_from_new_threads() = default;

}  // namespace talvor
