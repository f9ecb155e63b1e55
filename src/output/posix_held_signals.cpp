/*
 * Saves the process's signal state as raw bytes before changing it and puts those bytes back
 * afterwards, so each change needs its matching restore.
 */
#include "output/held_signals.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace talvor {

static_assert(sizeof(sigset_t) <= sizeof held_signals::before);

void hold_ending_signals(held_signals& signals) {
    // A second hold would save a mask that already blocks these signals, and the release would
    // then leave them blocked.
    if (signals.held) return;
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    signals.held = sigprocmask(SIG_BLOCK, &ending, &before) == 0;
    std::memcpy(signals.before, &before, sizeof before);
}

void release_ending_signals(held_signals& signals) {
    if (!signals.held) return;
    signals.held = false;
    sigset_t before;
    std::memcpy(&before, signals.before, sizeof before);
    // The whole saved mask returns, so a signal blocked before the hold stays blocked.
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

file_size_signal_ignored::file_size_signal_ignored() {
    static_assert(sizeof(struct sigaction) <= sizeof saved_);
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &saved);
    std::memcpy(saved_, &saved, sizeof saved);
}

file_size_signal_ignored::~file_size_signal_ignored() {
    struct sigaction saved {};
    std::memcpy(&saved, saved_, sizeof saved);
    sigaction(SIGXFSZ, &saved, nullptr);
}

}  // namespace talvor
