#include "console/terminal_view.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/terminal_signals.h"

namespace talvor {

terminal_signal_flags terminal_signals;

namespace {

// Writes all of `bytes`; false when the terminal no longer takes output.
bool write_fully(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n >= 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

terminal_size query_terminal_size(int fd) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
        return terminal_size{ws.ws_col, ws.ws_row};
    return terminal_size{};
}

bool terminal_view::frame_due() { return !gone && (!had_frame || clock() - last_frame_ns >= frame_interval_ns); }

void terminal_view::present(screen_model& model, bool force) {
    if (!force) {
        if (--calls_until_clock > 0) return;
        calls_until_clock = calls_between_clock_looks;
    }
    if (gone) return;
    const std::int64_t now = clock();
    if (!force && had_frame && now - last_frame_ns < frame_interval_ns) return;
    last_frame_ns = now;
    had_frame = true;

    if (terminal_signals.resized) {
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
    if (!frame.empty() && !write_fully(fd, frame)) gone = true;
}

void terminal_view::step_to_next_line() {
    if (gone || !had_frame) return;
    if (!write_fully(fd, "\r\n")) gone = true;
    forget_shown(shown);  // the terminal's cursor is no longer where the last frame left it
}

}  // namespace talvor
