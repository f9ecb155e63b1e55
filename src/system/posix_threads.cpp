/*
 * Counts the cores in the process's affinity mask, and blocks signals around thread creation: the
 * constructor saves and changes the calling thread's mask, threads started meanwhile inherit it,
 * and the destructor, on that same thread, puts the old one back.
 */
#include "system/threads.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <cstring>
#include <initializer_list>

namespace talvor {

int available_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

static_assert(sizeof(sigset_t) <= 128);

signals_kept_from_new_threads::signals_kept_from_new_threads() {
    sigset_t blocked, previous;
    sigfillset(&blocked);
    // A blocked SIGSEGV raised by a thread's own fault would end the process without running its
    // handler.
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&blocked, fault);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    std::memcpy(previous_, &previous, sizeof previous);
}

signals_kept_from_new_threads::~signals_kept_from_new_threads() {
    sigset_t previous;
    std::memcpy(&previous, previous_, sizeof previous);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace talvor
