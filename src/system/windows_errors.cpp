/*
 * Folds Windows error codes into errno values, many to one. The last error belongs to the calling
 * thread and later system calls may replace it, so set_errno_from_last_error has to come straight
 * after the call that failed.
 */
#include "system/windows_errors.h"

#include <windows.h>

#include <cerrno>

namespace talvor {

int errno_of_windows_error(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_NAME: return ENOENT;
        // A file that another process holds open without sharing is told as EACCES, the same as a
        // refused permission.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_DELETE_PENDING:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_CANNOT_MAKE: return EACCES;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return EPIPE;
        case ERROR_INVALID_HANDLE: return EBADF;
        case ERROR_NOT_SAME_DEVICE: return EXDEV;
        case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION: return ENOTSUP;
        case ERROR_NOT_LOCKED: return ENOLCK;
        case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
        // Codes without a case end here, ERROR_SUCCESS too, so the result is never 0 and cannot be
        // taken for success.
        default: return EIO;
    }
}

int set_errno_from_last_error() {
    errno = errno_of_windows_error(GetLastError());
    return errno;
}

}  // namespace talvor
