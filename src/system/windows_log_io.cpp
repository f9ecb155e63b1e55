// The log's system calls on Windows: files opened with CreateFileW (long paths, every
// sharing allowed, so that a board writing its log meanwhile is not locked out), read
// in binary with ReadFile at explicit offsets (pread as an OVERLAPPED offset; reads in
// order keep their own offset), so that nothing turns CR LF into LF, stops at Ctrl-Z or
// cuts offsets to 32 bits.
#include <windows.h>

#include <cerrno>
#include <cstdlib>

#include "system/log_io.h"
#include "system/windows_errors.h"
#include "system/windows_handles.h"

namespace talvor {

namespace {

// FILE_SHARE_DELETE lets another program rename or delete the log while it is open here; without
// it such a call would fail until the handle is closed.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Takes ownership of `h`: on success the table entry holds it until close_log_file, on failure it
// is closed here, so a caller has nothing to release either way.
int adopt(HANDLE h, const std::wstring& path) {
    windows_handle entry{h, path};
    // Pipes and character devices have no offset to read at; this flag decides below whether reads
    // pass an OVERLAPPED and whether the seek and offset calls work at all.
    entry.positioned = GetFileType(h) == FILE_TYPE_DISK;
    const int fd = add_windows_handle(entry);
    if (fd < 0) {
        CloseHandle(h);
        errno = ENOMEM;
    }
    return fd;
}

// With `at` given, reads there and leaves the entry's offset alone; with nullptr, reads on from
// the entry's offset and advances it. Returns the bytes read, 0 at the end, or -1 with errno. A
// short count is no error.
std::int64_t read_handle(windows_handle& h, char* to, std::size_t room, const std::int64_t* at) {
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB; a larger room is filled by
    // calling again.
    const DWORD want = room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room);
    DWORD got = 0;
    BOOL ok;
    if (at != nullptr || h.positioned) {
        const std::uint64_t offset = static_cast<std::uint64_t>(at != nullptr ? *at : h.offset);
        // The 64-bit offset goes in as two halves: 5 GiB, 0x140000000, becomes Offset 0x40000000
        // and OffsetHigh 1.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(offset);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        ok = ReadFile(h.handle, to, want, &got, &where);
    } else {
        ok = ReadFile(h.handle, to, want, &got, nullptr);
    }
    if (!ok) {
        const DWORD e = GetLastError();
        // Given an OVERLAPPED offset at or past the end, ReadFile fails with ERROR_HANDLE_EOF
        // instead of succeeding with 0 bytes, so both errors here become a read of 0.
        if (e != ERROR_HANDLE_EOF && e != ERROR_BROKEN_PIPE) {  // a pipe whose writer has gone is at its end
            errno = errno_of_windows_error(e);
            return -1;
        }
        got = 0;
    }
    if (at == nullptr && h.positioned) h.offset += got;
    return got;
}

}  // namespace

// Joins with the last separator the directory itself uses, so that messages keep the user's style:
// "C:\bbs" gives "C:\bbs\NAME", and "logs", which has none, gives "logs/NAME".
std::string name_in_directory(const std::string& directory, const std::string& name) {
    const std::size_t last = directory.find_last_of("\\/");
    return directory + (last != std::string::npos ? directory[last] : '/') + name;
}

bool ends_in_separator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

int open_log_file(const std::string& path) {
    const std::wstring wide = full_wide_path(path);
    if (wide.empty()) return -1;
    // FILE_FLAG_BACKUP_SEMANTICS lets a directory be opened too; the attribute check below can
    // then report EISDIR, where the open would otherwise fail as access denied.
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION by{};
    if (GetFileInformationByHandle(h, &by) && (by.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        errno = EISDIR;
        return -1;
    }
    return adopt(h, wide);
}

// Windows' names are in any case already; a directory listing finds the name as it is
// written, for the messages.
int open_log_in_any_case(const std::string& directory, std::string& path) {
    std::wstring pattern = full_wide_path(directory);
    if (pattern.empty()) {
        errno = ENOENT;
        return -1;
    }
    pattern += L"\\CALLERS.LOG";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return -1;
    }
    FindClose(search);
    // `path` is set before the open, so it names the file found even when opening it fails; when
    // nothing is found it keeps its old value.
    path = name_in_directory(directory, utf8_of(found.cFileName));
    return open_log_file(path);
}

// Returns -2 for a console, which is no log to read, and -1 with errno when there is no usable
// standard input.
int open_standard_input_log() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in != nullptr && in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) return -2;
    HANDLE copy = nullptr;
    // A duplicate goes into the table, so that close_log_file leaves the process's own standard
    // input open.
    if (in == nullptr || in == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), in, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        errno = EBADF;
        return -1;
    }
    const int fd = adopt(copy, L"");
    // A file on standard input is read from where its offset stands.
    if (windows_handle* h = windows_handle_of(fd); h != nullptr && h->positioned) {
        // Moving by zero from FILE_CURRENT only reports the position: if 100 bytes were consumed
        // before, reading starts at 100.
        LARGE_INTEGER zero{}, at{};
        if (SetFilePointerEx(in, zero, &at, FILE_CURRENT)) h->offset = at.QuadPart;
    }
    return fd;
}

bool is_file_not_directory(const std::string& path) {
    const std::wstring wide = full_wide_path(path);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void close_log_file(int fd) { close_windows_handle(fd); }

bool is_character_device(int fd) {
    const windows_handle* h = windows_handle_of(fd);
    return h != nullptr && GetFileType(static_cast<HANDLE>(h->handle)) == FILE_TYPE_CHAR;
}

// A pipe's reads wait on Windows from the first.
bool is_waiting_fifo(int) { return false; }
void wait_for_data(int) {}

std::int64_t read_log(int fd, char* to, std::size_t room) {
    windows_handle* h = windows_handle_of(fd);
    return h != nullptr ? read_handle(*h, to, room, nullptr) : -1;
}

std::int64_t read_log_at(int fd, char* to, std::size_t room, std::int64_t at) {
    windows_handle* h = windows_handle_of(fd);
    if (h == nullptr) return -1;
    if (!h->positioned) {
        errno = ESPIPE;
        return -1;
    }
    return read_handle(*h, to, room, &at);
}

std::int64_t log_offset(int fd) {
    const windows_handle* h = windows_handle_of(fd);
    if (h == nullptr) return -1;
    if (!h->positioned) {
        errno = ESPIPE;
        return -1;
    }
    return h->offset;
}

// Only the entry's field changes, with no system call; an offset past the end is accepted, and the
// next read there returns 0.
bool seek_log_file(int fd, std::int64_t offset) {
    windows_handle* h = windows_handle_of(fd);
    if (h == nullptr) return false;
    if (!h->positioned || offset < 0) {
        errno = ESPIPE;
        return false;
    }
    h->offset = offset;
    return true;
}

// Gives 0 for a pipe, a bad number or a failed query as well as for an empty file, so 0 alone does
// not tell them apart.
std::int64_t regular_file_size(int fd) {
    const windows_handle* h = windows_handle_of(fd);
    LARGE_INTEGER size{};
    if (h == nullptr || !h->positioned || !GetFileSizeEx(h->handle, &size)) return 0;
    return size.QuadPart;
}

bool is_regular_file_at_start(int fd) {
    const windows_handle* h = windows_handle_of(fd);
    return h != nullptr && h->positioned && h->offset == 0;
}

// %TEMP% as Windows gives it (GetTempPathW).
std::string temporary_directory() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return ".";
    std::wstring dir(buffer, n);
    // Drops the trailing separator, but not from a root: "C:\" has 3 characters and stays, since
    // "C:" alone means the current directory of that drive.
    if (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
    return utf8_of(dir);
}

// A new file of a random name, deleted when it is closed, and shared with no one.
int temporary_file(const std::string& where) {
    const std::wstring dir = full_wide_path(where);
    if (dir.empty()) return -1;
    // Only a name already taken leads to another try, and `attempt` changes the name even within
    // one clock tick; any other error ends the loop at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        wchar_t name[32];
        const unsigned long long mix =
            (GetTickCount64() * 0x9E3779B97F4A7C15ull) ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 20) ^
            static_cast<unsigned long long>(attempt) * 0xBF58476D1CE4E5B9ull;
        // The low 48 bits make 12 hex digits, so the name is 25 characters and its terminator,
        // within the 32 of the buffer.
        swprintf(name, 32, L"\\.talvor-log-%012llx", mix & 0xFFFFFFFFFFFFull);
        const std::wstring path = dir + name;
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) return adopt(h, path);
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    set_errno_from_last_error();
    return -1;
}

// Writes at the entry's offset and advances it, the same offset read_log uses: to read the copy
// back, seek to its start first. After a failure the offset stands behind the bytes that were
// written.
bool write_log_copy(int fd, const char* bytes, std::size_t size) {
    windows_handle* h = windows_handle_of(fd);
    if (h == nullptr) return false;
    while (size > 0) {
        const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(h->offset));
        where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(h->offset) >> 32);
        DWORD put = 0;
        if (!WriteFile(h->handle, bytes, want, &put, &where)) {
            set_errno_from_last_error();
            return false;
        }
        // A write that succeeds with no bytes would repeat this loop forever, so it counts as an
        // error.
        if (put == 0) {
            errno = EIO;
            return false;
        }
        h->offset += put;
        bytes += put;
        size -= put;
    }
    return true;
}

}  // namespace talvor
