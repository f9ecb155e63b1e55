// The keyboard of a Windows console: its key events (ReadConsoleInputW) as PC key
// codes. A character is decoded as a terminal's byte would be (its code page 437 byte);
// a function or cursor key is 0 and its scan code. A change of the console's size
// marks the screen for a full repaint. key_waiting() looks at the console at most once
// per look_interval_ns; read_key() sleeps until an event comes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "console/console.h"
#include "console/monotonic_clock.h"

namespace talvor {

struct windows_keyboard final : key_source {
    static constexpr std::int64_t look_interval_ns = 1'000'000;
    static constexpr int polls_between_clock_looks = 64;

    explicit windows_keyboard(void* input, clock_function clock = monotonic_ns) : input(input), clock(clock) {}

    bool key_waiting() override;
    int read_key() override;

    void* input;  // the console's input handle
    clock_function clock;
    // Called when a wait for a key sees the console resized: the screen is repainted
    // while a pause goes on.
    std::function<void()> on_wake;
    std::deque<int> codes;  // decoded key codes waiting
    wchar_t high_surrogate = 0;  // the first half of a character outside the BMP
    std::int64_t last_look_ns = 0;
    bool looked = false;
    int polls_until_clock = 1;
    bool gone = false;  // the console's input cannot be read: no key will ever come
};

}  // namespace talvor
