// On Windows, what the program's rooms hold as numbers (`fd`, `dir`, as the file
// operations and the log reader take them on every system) are entries of one table of
// Windows handles, each with the full path it was opened by and, for a file read in
// order, its offset. Paths are UTF-8 as the program has them and wide, in the long-path
// form (\\?\), as Windows takes them.
#pragma once

#include <cstdint>
#include <string>

namespace talvor {

struct windows_handle {
    void* handle = nullptr;
    std::wstring path;           // a directory's ends in a backslash
    std::int64_t offset = 0;     // where the next read in order starts
    bool positioned = false;     // a file on disk: reads in order keep `offset`
};

// A number for `h` (never one of the C runtime's standard descriptors), or -1 with errno.
int add_windows_handle(const windows_handle& h);
// The entry of number `n`, or nullptr (errno EBADF).
windows_handle* windows_handle_of(int n);
// The entry closed and forgotten; false with errno when CloseHandle failed.
bool close_windows_handle(int n);

std::wstring wide_of(const std::string& utf8);
std::string utf8_of(const std::wstring& wide);
// The full path of `path` (relative to the current directory) in the long-path form;
// empty with errno when it cannot be had.
std::wstring full_wide_path(const std::string& path);

}  // namespace talvor
