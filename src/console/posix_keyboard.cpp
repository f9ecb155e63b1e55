#include "console/posix_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/key_decoder.h"

namespace talvor {

namespace {

enum class wait_result { ready, timeout, interrupted, gone };

wait_result wait_readable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) return errno == EINTR ? wait_result::interrupted : wait_result::gone;
    if (n == 0) return wait_result::timeout;
    if (p.revents & POLLIN) return wait_result::ready;
    return wait_result::gone;  // POLLHUP, POLLERR or POLLNVAL without data
}

// Reads what is there (the caller knows the terminal is readable).
void take_input(terminal_keyboard& k) {
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(k.fd, buffer, sizeof buffer);
        if (n > 0) {
            k.bytes.append(buffer, static_cast<std::size_t>(n));
            return;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        k.gone = true;  // end of input or an error such as EIO on a hung-up terminal
        return;
    }
}

// Decodes every whole key read so far; an unfinished escape sequence waits briefly
// for its rest and otherwise counts as a lone ESC.
void decode_input(terminal_keyboard& k) {
    while (!k.bytes.empty()) {
        decoded_key key = decode_key(k.bytes, k.gone);
        if (key.length == 0) {
            if (wait_readable(k.fd, terminal_keyboard::sequence_wait_ms) == wait_result::ready) {
                const std::size_t before = k.bytes.size();
                take_input(k);
                if (k.bytes.size() > before) continue;
            }
            key = decode_key(k.bytes, true);
        }
        for (int i = 0; i < key.count; ++i) k.codes.push_back(key.codes[i]);
        k.bytes.erase(0, static_cast<std::size_t>(key.length));
    }
}

void take_waiting_input(terminal_keyboard& k) {
    if (wait_readable(k.fd, 0) == wait_result::ready) take_input(k);
    decode_input(k);
}

}  // namespace

void terminal_keyboard::look() {
    if (gone || !codes.empty()) return;
    const std::int64_t now = clock();
    if (looked && now - last_look_ns < look_interval_ns) return;
    looked = true;
    last_look_ns = now;
    take_waiting_input(*this);
}

int terminal_keyboard::read_key() {
    while (codes.empty() && !gone) {
        switch (wait_readable(fd, -1)) {
            case wait_result::ready:
                take_input(*this);
                decode_input(*this);
                break;
            case wait_result::interrupted:
                if (on_wake) on_wake();
                break;
            case wait_result::timeout: break;
            case wait_result::gone: gone = true; break;
        }
    }
    if (codes.empty()) return 0;  // the terminal is gone: no key will come
    const int code = codes.front();
    codes.pop_front();
    return code;
}

}  // namespace talvor
