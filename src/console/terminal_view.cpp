/*
 * Paces and writes the frames: present() checks whether one is due, forgets what the terminal
 * showed after a resize or resume, then writes what build_frame produced. A failed write sets
 * gone, and nothing more is sent.
 */
#include "console/terminal_view.h"

#include <algorithm>

#include "console/terminal_signals.h"
#include "system/write_all.h"

namespace talvor {

terminal_signal_flags terminal_signals;

bool terminal_view::frame_due() { return !gone && (!had_frame || clock() - last_frame_ns >= frame_interval_ns); }

void terminal_view::present(screen_model& model, bool force) {
    if (!force) {
        // The countdown starts at 1, so the first unforced call passes; after that 63 return here
        // and the 64th goes on.
        if (--calls_until_clock > 0) return;
        calls_until_clock = calls_between_clock_looks;
    }
    if (gone) return;
    const std::int64_t now = clock();
    if (!force && had_frame && now - last_frame_ns < frame_interval_ns) return;
    last_frame_ns = now;
    had_frame = true;

    if (terminal_signals.resized) {
        // Cleared before the query, so a signal arriving during it causes another at the next
        // frame.
        terminal_signals.resized = 0;
        size = query_terminal_size(fd);
        forget_shown(shown);
    }
    if (terminal_signals.resumed) {
        terminal_signals.resumed = 0;
        forget_shown(shown);
    }
    frame.clear();
    build_frame(frame, shown, model, model.damaged_rows, size);
    model.damaged_rows = 0;
    terminal_signals.bottom_row = std::min(size.rows, screen_rows);
    if (!frame.empty() && !write_all(fd, frame)) gone = true;
}

void terminal_view::step_to_next_line() {
    if (gone || !had_frame) return;
    if (!write_all(fd, "\r\n")) gone = true;
    forget_shown(shown);  // the terminal's cursor is no longer where the last frame left it
}

}  // namespace talvor
