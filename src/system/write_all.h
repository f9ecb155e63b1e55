// Writing all of a byte string to a file descriptor, whatever interrupts it: a signal
// (EINTR) or a non-blocking descriptor that is full (EAGAIN: wait until it takes more).
// Async-signal-safe, so the terminal's signal handlers use it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace talvor {

// False when the descriptor refused the bytes (errno says why; EIO for a write of none).
bool write_all(int fd, const char* bytes, std::size_t size);
inline bool write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

}  // namespace talvor
