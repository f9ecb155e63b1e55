/*
 * Keeps terminal undo steps in a fixed array that needs no allocation. The record functions fill a
 * step and push publishes it by raising step_count; undo_terminal_changes replays the published
 * steps backwards. Recording comes before the change, so a signal between the two still finds the
 * step.
 */
#include "console/posix_terminal_restore.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "system/write_all.h"

namespace talvor {

namespace {

struct undo_step {
    int fd;
    bool is_mode;
    termios modes;
    char bytes[16];
    std::size_t size;
};

constexpr int max_steps = 8;
undo_step steps[max_steps];
// Steps [0, step_count) are complete: a signal handler only ever sees whole steps.
volatile std::sig_atomic_t step_count = 0;

void push(const undo_step& step) {
    const int n = step_count;
    // A ninth step is dropped silently, so its change would not be undone.
    if (n >= max_steps) return;
    steps[n] = step;
    // Keeps the compiler from moving the step's store past the count's, which a handler on this
    // thread could otherwise see first.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    step_count = n + 1;
}

}  // namespace

void record_mode_change(int fd, const termios& original) {
    undo_step step{};
    step.fd = fd;
    step.is_mode = true;
    step.modes = original;
    push(step);
}

void record_output_change(int fd, std::string_view undo_bytes) {
    undo_step step{};
    step.fd = fd;
    step.size = undo_bytes.size() < sizeof step.bytes ? undo_bytes.size() : sizeof step.bytes - 1;
    std::memcpy(step.bytes, undo_bytes.data(), step.size);
    push(step);
}

bool in_foreground(int fd) {
    // tcgetpgrp gives -1 for a pipe or file, which counts as foreground.
    const pid_t group = ::tcgetpgrp(fd);
    return group < 0 || group == ::getpgrp();
}

void undo_terminal_changes(bool forget) {
    const int saved_errno = errno;
    const int n = step_count;
    if (forget) step_count = 0;
    // With three steps recorded, undoes 2, 1, then 0.
    for (int i = n - 1; i >= 0; --i) {
        const undo_step& step = steps[i];
        if (!in_foreground(step.fd)) continue;
        if (step.is_mode)
            ::tcsetattr(step.fd, TCSANOW, &step.modes);
        else
            write_all(step.fd, step.bytes, step.size);
    }
    errno = saved_errno;
}

}  // namespace talvor
