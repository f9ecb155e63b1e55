// write_all on Windows: the descriptor's handle written with WriteFile, so that no C
// runtime text mode turns a line feed into CR LF.
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "system/windows_errors.h"
#include "system/write_all.h"

namespace talvor {

namespace {

// Held for each write, so that an interrupt's handler (on a thread of its own) never
// writes into the middle of a frame, and no frame follows the console handed back.
SRWLOCK output_lock = SRWLOCK_INIT;

bool write_handle(HANDLE handle, const char* bytes, std::size_t size) {
    while (size > 0) {
        const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr)) {
            set_errno_from_last_error();
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

}  // namespace

bool write_all(int fd, const char* bytes, std::size_t size) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    AcquireSRWLockExclusive(&output_lock);
    const bool written = write_handle(handle, bytes, size);
    ReleaseSRWLockExclusive(&output_lock);
    return written;
}

void final_console_output(const char* bytes, unsigned long size) {
    AcquireSRWLockExclusive(&output_lock);  // never released
    if (size > 0) write_handle(GetStdHandle(STD_OUTPUT_HANDLE), bytes, size);
}

}  // namespace talvor
