// The view that paints the screen model on a terminal: frames diffed against what the
// terminal shows, at most one every frame_interval_ns unless forced, each frame one
// write (looped until all of it is taken).
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/frame.h"
#include "console/monotonic_clock.h"

namespace talvor {

struct terminal_view final : console_view {
    static constexpr std::int64_t frame_interval_ns = 30'000'000;
    // present() is called once per log line: the clock is read only every this many calls.
    static constexpr int calls_between_clock_looks = 64;

    explicit terminal_view(int fd, terminal_size size, clock_function clock = monotonic_ns)
        : fd(fd), size(size), clock(clock) {}

    void present(screen_model& model, bool force) override;
    void stdout_written(screen_model& model) override { present(model, true); }
    // The terminal's cursor to column 1 of the next line, the terminal scrolling when it
    // stands on its last row; the model is left as it is. Last thing before hand-back.
    void step_to_next_line();
    bool frame_due() override;

    int fd;
    terminal_size size;
    clock_function clock;
    shown_screen shown;
    std::string frame;  // the bytes of the latest frame
    std::int64_t last_frame_ns = 0;
    bool had_frame = false;
    int calls_until_clock = 1;
    bool gone = false;  // the terminal refused output (hung up): nothing more is written
};

// The terminal's size (TIOCGWINSZ; the console's window on Windows); 80 x 25 when it
// does not say.
terminal_size query_terminal_size(int fd);

}  // namespace talvor
