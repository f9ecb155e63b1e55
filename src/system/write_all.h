// Writing all of a byte string to a file descriptor, whatever interrupts it: a signal
// (EINTR) or a non-blocking descriptor that is full (EAGAIN: wait until it takes more).
// Async-signal-safe, so the terminal's signal handlers use it too. One implementation
// for each kind of system (posix_write_all.cpp, windows_write_all.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace talvor {

// False when the descriptor refused the bytes (errno says why; EIO for a write of none).
bool write_all(int fd, const char* bytes, std::size_t size);
inline bool write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

#if defined(_WIN32)
// Output through write_all ends for good: a write under way is finished, every later
// one waits forever (the process is ending). The bytes given are written last, to
// standard output (an interrupted run's console handed back).
void final_console_output(const char* bytes, unsigned long size);
#endif

}  // namespace talvor
