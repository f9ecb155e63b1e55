// The file operations on Windows: every name taken in a directory the set holds open
// (so that it cannot be renamed or removed meanwhile), no symbolic link or junction
// followed. Windows has no user numbers and no mode bits: a file whose owner is this
// process's user, the Administrators or the system counts as the user's own (owner 0,
// as user() is 0), any other's owner is the last part of its SID (its relative ID, as a
// uid in the messages); the mode is 0600 (0400 when read-only); new files take the ACL
// their directory gives them, and give and set_mode change nothing. Replacement is MoveFileExW, kept
// earlier files are hard links (CreateHardLinkW), the lock is LockFileEx on a byte far
// past any content.
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>

#include <cerrno>

#include "system/file_ops.h"
#include "system/run_token.h"
#include "system/windows_errors.h"
#include "system/windows_handles.h"

namespace talvor {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD no_follow = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

int last_error() { return errno_of_windows_error(GetLastError()); }

bool absent_error(DWORD e) { return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND; }

// The SID of the user this process runs as; nullptr where it cannot be had.
PSID process_user() {
    alignas(8) static unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    static const PSID user = [] {
        HANDLE token = nullptr;
        DWORD size = 0;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return PSID{};
        const BOOL ok = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
        CloseHandle(token);
        return ok ? reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid : PSID{};
    }();
    return user;
}

// 0 for a file of the user's own (or of the Administrators' or the system's, as root's
// are on other systems, or of a file system without owners); else the owner's
// relative ID, never 0.
uid_t owner_of(HANDLE h) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &descriptor) != ERROR_SUCCESS)
        return 0;
    uid_t id = 0;
    const PSID user = process_user();
    if (owner != nullptr && IsValidSid(owner) && !(user != nullptr && EqualSid(owner, user)) &&
        !IsWellKnownSid(owner, WinBuiltinAdministratorsSid) && !IsWellKnownSid(owner, WinLocalSystemSid)) {
        const UCHAR parts = *GetSidSubAuthorityCount(owner);
        id = parts > 0 ? *GetSidSubAuthority(owner, parts - 1) : 1;
        if (id == 0) id = 1;
    }
    LocalFree(descriptor);
    return id;
}

file_info info_of(const BY_HANDLE_FILE_INFORMATION& by) {
    file_info info;
    info.kind = (by.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? file_info::type::link
                : (by.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? file_info::type::directory
                                                                     : file_info::type::regular;
    info.mode = (by.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0400 : 0600;
    info.links = by.nNumberOfLinks;
    info.device = by.dwVolumeSerialNumber;
    info.inode = std::uint64_t{by.nFileIndexHigh} << 32 | by.nFileIndexLow;
    info.size = std::uint64_t{by.nFileSizeHigh} << 32 | by.nFileSizeLow;
    return info;
}

HANDLE handle_of(int fd) {
    const windows_handle* h = windows_handle_of(fd);
    return h != nullptr ? h->handle : INVALID_HANDLE_VALUE;
}

// The full path of `name` in directory `dir`; empty (errno EBADF) for no such directory.
std::wstring path_in(int dir, const std::string& name) {
    const windows_handle* d = windows_handle_of(dir);
    return d != nullptr ? d->path + wide_of(name) : std::wstring();
}

int open_handle(int dir, const std::string& name, DWORD access, DWORD how, int& fd) {
    fd = -1;
    const std::wstring path = path_in(dir, name);
    if (path.empty()) return EBADF;
    const HANDLE h = CreateFileW(path.c_str(), access, share_all, nullptr, how, FILE_ATTRIBUTE_NORMAL | no_follow, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    fd = add_windows_handle({h, path});
    if (fd < 0) {
        CloseHandle(h);
        return ENOMEM;
    }
    return 0;
}

int io_at(HANDLE h, char* bytes, DWORD size, std::uint64_t offset, bool write, DWORD& done) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    done = 0;
    const BOOL ok = write ? WriteFile(h, bytes, size, &done, &at) : ReadFile(h, bytes, size, &done, &at);
    if (ok || (!write && GetLastError() == ERROR_HANDLE_EOF)) return 0;
    return last_error();
}

class windows_file_ops final : public file_ops {
public:
    int inspect(int dir, const std::string& name, file_info& info) override {
        int fd;
        if (const int e = open_handle(dir, name, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING, fd)) {
            if (e != ENOENT) return e;
            info = {};
            return 0;
        }
        const int e = inspect_open(fd, info);
        close_windows_handle(fd);
        return e;
    }
    int inspect_open(int fd, file_info& info) override {
        const HANDLE h = handle_of(fd);
        if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK && GetFileType(h) != FILE_TYPE_UNKNOWN) {
            // A pipe or a device (a log on standard input) has no file's identity: it is
            // no file an output could be.
            info = {};
            info.kind = file_info::type::other;
            return 0;
        }
        BY_HANDLE_FILE_INFORMATION by{};
        if (!GetFileInformationByHandle(h, &by)) {
            // Standard input's copy (the only handle without a path) may give no file's
            // identity (wine's, for a redirected file): it is taken as a stream, as a pipe.
            const windows_handle* entry = windows_handle_of(fd);
            if (entry == nullptr || !entry->path.empty()) return last_error();
            info = {};
            info.kind = file_info::type::other;
            return 0;
        }
        info = info_of(by);
        info.owner = owner_of(h);
        return 0;
    }
    int create(int dir, const std::string& name, mode_t, int& fd) override {
        return open_handle(dir, name, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, fd);
    }
    int open_existing(int dir, const std::string& name, int& fd) override {
        return open_handle(dir, name, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, fd);
    }
    int open_reading(int dir, const std::string& name, int& fd) override {
        return open_handle(dir, name, GENERIC_READ, OPEN_EXISTING, fd);
    }
    int may_write(int dir, const std::string& name) override {
        int fd;
        const int e = open_handle(dir, name, GENERIC_WRITE, OPEN_EXISTING, fd);
        if (e == 0) close_windows_handle(fd);
        return e;
    }
    int lock(int fd) override {
        OVERLAPPED far_byte{};
        far_byte.OffsetHigh = 0x7FFFFFFF;  // past any content, so that reads and writes of it are not locked out
        if (LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &far_byte)) return 0;
        const DWORD e = GetLastError();
        return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? EWOULDBLOCK : errno_of_windows_error(e);
    }
    int lock_held(int dir, const std::string& name, bool& held) override {
        held = false;
        int fd;
        if (const int e = open_handle(dir, name, GENERIC_READ, OPEN_EXISTING, fd)) return e;
        held = lock(fd) != 0;
        close_windows_handle(fd);  // the lock, if it was had, goes with it
        return 0;
    }
    int read_all(int fd, std::string& text) override {
        text.clear();
        char buffer[65536];
        for (std::uint64_t offset = 0;;) {
            DWORD n = 0;
            if (const int e = io_at(handle_of(fd), buffer, sizeof buffer, offset, false, n)) return e;
            if (n == 0) return 0;
            text.append(buffer, n);
            offset += n;
        }
    }
    int write_all(int fd, std::string_view text) override {
        const HANDLE h = handle_of(fd);
        const std::uint64_t size = text.size();
        for (std::uint64_t offset = 0; !text.empty();) {
            const DWORD want = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
            DWORD n = 0;
            if (const int e = io_at(h, const_cast<char*>(text.data()), want, offset, true, n)) return e;
            if (n == 0) return EIO;
            text.remove_prefix(n);
            offset += n;
        }
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        return SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end) ? 0 : last_error();
    }
    int sync(int fd) override { return FlushFileBuffers(handle_of(fd)) ? 0 : last_error(); }
    int close(int fd) override { return close_windows_handle(fd) ? 0 : errno; }
    int give(int, uid_t, gid_t) override { return 0; }
    int set_mode(int, mode_t) override { return 0; }
    int link(int dir, const std::string& from, const std::string& to) override {
        const std::wstring a = path_in(dir, from), b = path_in(dir, to);
        if (a.empty()) return EBADF;
        return CreateHardLinkW(b.c_str(), a.c_str(), nullptr) ? 0 : last_error();
    }
    int rename(int dir, const std::string& from, const std::string& to) override {
        const std::wstring a = path_in(dir, from), b = path_in(dir, to);
        if (a.empty()) return EBADF;
        return MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : last_error();
    }
    int remove(int dir, const std::string& name) override {
        const std::wstring path = path_in(dir, name);
        if (path.empty()) return EBADF;
        if (DeleteFileW(path.c_str())) return 0;
        const DWORD e = GetLastError();
        return absent_error(e) ? ENOENT : errno_of_windows_error(e);
    }
    int remove_directory(int dir, const std::string& name) override {
        const std::wstring path = path_in(dir, name);
        if (path.empty()) return EBADF;
        if (RemoveDirectoryW(path.c_str())) return 0;
        const DWORD e = GetLastError();
        return absent_error(e) ? ENOENT : errno_of_windows_error(e);
    }
    uid_t user() override { return 0; }
    mode_t new_file_mode() override { return 0600; }
    std::string token() override {
        unsigned char bytes[token_bytes] = {};
        const bool random = BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
        return token_text(random ? bytes : nullptr, static_cast<std::uint64_t>(now_ms()), GetCurrentProcessId());
    }
    std::int64_t now_ms() override { return static_cast<std::int64_t>(GetTickCount64()); }
    void pause_ms(int ms) override { Sleep(static_cast<DWORD>(ms)); }
};

}  // namespace

file_ops& system_files() {
    static windows_file_ops ops;
    return ops;
}

}  // namespace talvor
