// The keyboard of a terminal in raw mode: its bytes decoded into PC key codes.
// key_waiting() looks at the real input at most once per look_interval_ns (always at
// the first poll) and costs a countdown in between; read_key() sleeps in poll().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/monotonic_clock.h"

namespace talvor {

struct terminal_keyboard final : key_source {
    static constexpr std::int64_t look_interval_ns = 1'000'000;
    static constexpr int polls_between_clock_looks = 64;
    // How long the rest of an escape sequence may take to arrive after its ESC.
    static constexpr int sequence_wait_ms = 25;

    explicit terminal_keyboard(int fd, clock_function clock = monotonic_ns) : fd(fd), clock(clock) {}

    bool key_waiting() override;
    int read_key() override;

    int fd;
    clock_function clock;
    // Called when a wait for a key is woken by a signal (resize, resume): the
    // screen is repainted while a pause goes on.
    std::function<void()> on_wake;
    std::string bytes;      // read from the terminal, not yet decoded
    std::deque<int> codes;  // decoded key codes waiting
    std::int64_t last_look_ns = 0;
    bool looked = false;
    int polls_until_clock = 1;
    bool gone = false;  // end of input or a read error: no key will ever come
};

}  // namespace talvor
