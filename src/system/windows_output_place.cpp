// Where an output goes on Windows: the directory of the name as given (either slash
// separates), held open so that it cannot be renamed or removed while the set is
// written, and the name in it. A name that is a symbolic link or junction is refused:
// Windows says nothing of whose it is, so none is followed. A name that stands for a
// stream (standard output or error, a device such as NUL, a pipe) is written to as one.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "system/output_place.h"
#include "system/windows_errors.h"
#include "system/windows_handles.h"

namespace talvor {

namespace {

bool fail(file_problem& problem, std::string action, std::string path, int error, std::string why = {}) {
    problem = {std::move(action), std::move(path), error, std::move(why)};
    return false;
}

int last_error() { return errno_of_windows_error(GetLastError()); }

// A C runtime descriptor of the stream's own, for writing.
bool take_stream(HANDLE h, std::string_view name, output_place& out, file_problem& problem) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return fail(problem, "open", std::string(name), EMFILE);
    }
    out = {true, fd, {}, std::string(name)};
    return true;
}

}  // namespace

int descriptor_named(std::string_view path) { return standard_stream_named(path); }

bool find_output_place(std::string_view name, uid_t, bool streams, output_place& out, file_problem& problem,
                       const std::function<void(const std::string&)>&) {
    const std::string given(name);
    if (const int fd = descriptor_named(given); fd >= 0 && streams) {
        HANDLE copy = nullptr;
        const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
        if (h == INVALID_HANDLE_VALUE ||
            !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return fail(problem, "open", given, EBADF);
        return take_stream(copy, name, out, problem);
    }
    const std::size_t slash = given.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? std::string() : given.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? given : given.substr(slash + 1);
    if (leaf.empty() || leaf == "." || leaf == "..") return fail(problem, "open", given, EISDIR);

    std::wstring dir_path = full_wide_path(dir.empty() ? "." : dir);
    if (dir_path.empty()) return fail(problem, "open", given, errno);
    if (dir_path.back() != L'\\') dir_path += L'\\';
    const std::wstring path = dir_path + wide_of(leaf);

    const HANDLE look = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (look == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND) return fail(problem, "open", given, errno_of_windows_error(e));
    } else {
        const DWORD type = GetFileType(look);
        BY_HANDLE_FILE_INFORMATION by{};
        const bool known = GetFileInformationByHandle(look, &by) != 0;
        CloseHandle(look);
        if (type == FILE_TYPE_DISK && known && (by.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return fail(problem, "open", given, 0, "a symbolic link or junction; links are not followed on Windows");
        if (type != FILE_TYPE_DISK && streams) {
            // A device such as NUL or a pipe: written to, never replaced.
            const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) return fail(problem, "open", given, last_error());
            return take_stream(h, name, out, problem);
        }
    }
    // The directory held without sharing deletion: no one renames or removes it meanwhile.
    const HANDLE dir_handle = CreateFileW(dir_path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir_handle == INVALID_HANDLE_VALUE) return fail(problem, "open", given, last_error());
    const int dir_fd = add_windows_handle({dir_handle, dir_path});
    if (dir_fd < 0) {
        CloseHandle(dir_handle);
        return fail(problem, "open", given, ENOMEM);
    }
    // The full path names the file wherever a later run starts (its journal digest), with
    // forward slashes, as the set's messages take a path apart.
    std::string place = utf8_of(dir_path.rfind(L"\\\\?\\UNC\\", 0) == 0 ? L"\\\\" + dir_path.substr(8)
                                                                         : dir_path.substr(4));
    for (char& c : place)
        if (c == '\\') c = '/';
    out = {false, dir_fd, leaf, place + leaf};
    return true;
}

}  // namespace talvor
