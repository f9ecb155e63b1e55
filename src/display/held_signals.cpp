/*
 * Blocks the ending signals, then puts back the mask saved before.
 */
#include "display/held_signals.h"

#include <initializer_list>

namespace talvor {

void hold_ending_signals(held_signals& signals) {
    // A second hold would save the already blocked mask, and the release would then unblock
    // nothing.
    if (signals.held) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    signals.held = sigprocmask(SIG_BLOCK, &ending, &signals.before) == 0;
}

void release_ending_signals(held_signals& signals) {
    if (!signals.held) return;
    signals.held = false;
    sigprocmask(SIG_SETMASK, &signals.before, nullptr);
}

}  // namespace talvor
