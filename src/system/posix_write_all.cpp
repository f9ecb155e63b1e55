/*
 * Writes a whole buffer to a descriptor, going on after short writes and interruptions, and
 * waiting without limit where a non-blocking descriptor is full.
 */
#include "system/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace talvor {

bool write_all(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        // A return of 0 sets no errno, so one is given here.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
    }
    return true;
}

}  // namespace talvor
