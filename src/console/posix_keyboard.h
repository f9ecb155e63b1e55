// The keyboard of a terminal in raw mode: its bytes decoded into PC key codes.
// look() looks at the real input at most once per look_interval_ns (always the first
// time); key_waiting() tells whether a key looked for is waiting, at the cost of a
// comparison; read_key() sleeps in poll().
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
    // How long the rest of an escape sequence may take to arrive after its ESC.
    static constexpr int sequence_wait_ms = 25;

    explicit terminal_keyboard(int fd, clock_function clock = monotonic_ns) : fd(fd), clock(clock) {}

    void look() override;
    bool key_waiting() override { return !codes.empty(); }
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
    bool gone = false;  // end of input or a read error: no key will ever come
};

}  // namespace talvor
