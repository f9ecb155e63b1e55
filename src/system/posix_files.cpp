// The file operations on the real file system: every name taken relative to a directory
// descriptor, no link followed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "system/file_ops.h"
#include "system/run_token.h"

namespace talvor {

namespace {

// Works on a stat already taken, so that inspect and inspect_open describe a file the same way and
// same_file can compare their answers. FIFOs, sockets and devices all become `other`.
file_info info_of(const struct stat& st) {
    file_info info;
    info.kind = S_ISREG(st.st_mode)   ? file_info::type::regular
                : S_ISDIR(st.st_mode) ? file_info::type::directory
                : S_ISLNK(st.st_mode) ? file_info::type::link
                                      : file_info::type::other;
    info.owner = st.st_uid;
    info.group = st.st_gid;
    // The file type bits are dropped, the set-id and sticky bits kept: 0100644 becomes 0644.
    info.mode = st.st_mode & 07777;
    info.links = st.st_nlink;
    info.device = st.st_dev;
    info.inode = st.st_ino;
    info.size = static_cast<std::uint64_t>(st.st_size);
    return info;
}

// For calls that return 0 on success. The call has just run as the argument, so errno is still its
// own.
int result(int r) { return r == 0 ? 0 : errno; }

class system_file_ops final : public file_ops {
public:
    int inspect(int dir, const std::string& name, file_info& info) override {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            info = info_of(st);
            return 0;
        }
        // Only a missing name counts as an answer; a refused search or any other error goes back
        // to the caller, with `info` left as it was.
        if (errno != ENOENT) return errno;
        info = {};
        return 0;
    }
    int inspect_open(int fd, file_info& info) override {
        struct stat st;
        if (::fstat(fd, &st) != 0) return errno;
        info = info_of(st);
        return 0;
    }
    int create(int dir, const std::string& name, mode_t mode, int& fd) override {
        // O_EXCL makes the test for a taken name and the creation one step, so two runs cannot
        // both create it. The umask still applies to `mode`.
        fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
        return fd >= 0 ? 0 : errno;
    }
    int open_existing(int dir, const std::string& name, int& fd) override {
        // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting on a
        // special file.
        fd = ::openat(dir, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        return fd >= 0 ? 0 : errno;
    }
    int open_reading(int dir, const std::string& name, int& fd) override {
        fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        return fd >= 0 ? 0 : errno;
    }
    int may_write(int dir, const std::string& name) override {
        // AT_EACCESS asks for the effective user; without it the real user's rights would be
        // tested.
        return result(::faccessat(dir, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW));
    }
    int lock(int fd) override {
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
            if (errno != EINTR) return errno;
        }
    }
    int lock_held(int dir, const std::string& name, bool& held) override {
        held = false;
        const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return errno;
        // Any failure of lock counts as held, not only EWOULDBLOCK.
        held = lock(fd) != 0;
        ::close(fd);  // the lock, if it was had, goes with it
        return 0;
    }
    int read_all(int fd, std::string& text) override {
        text.clear();
        char buffer[65536];
        for (off_t offset = 0;;) {
            // Reads at an offset of its own, so the whole file is read wherever the descriptor's
            // offset stands, and that offset stays put.
            const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return 0;
            text.append(buffer, static_cast<std::size_t>(n));
            offset += n;
        }
    }
    int write_all(int fd, std::string_view text) override {
        // Taken before the loop, which shortens `text` as it writes.
        const off_t size = static_cast<off_t>(text.size());
        for (off_t offset = 0; !text.empty();) {
            const ssize_t n = ::pwrite(fd, text.data(), text.size(), offset);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            // A write that makes no progress would otherwise repeat for ever.
            if (n == 0) return EIO;
            text.remove_prefix(static_cast<std::size_t>(n));
            offset += n;
        }
        // Cuts off what a longer old file leaves: 10 bytes written over 25 leave 10. An empty text
        // skips the loop and empties the file here.
        return result(::ftruncate(fd, size));
    }
    int sync(int fd) override { return result(::fsync(fd)); }
    // A failed close may have lost data the kernel had not yet stored: that is a failure too.
    int close(int fd) override { return result(::close(fd)); }
    int give(int fd, uid_t owner, gid_t group) override { return result(::fchown(fd, owner, group)); }
    int set_mode(int fd, mode_t mode) override { return result(::fchmod(fd, mode)); }
    int link(int dir, const std::string& from, const std::string& to) override {
        return result(::linkat(dir, from.c_str(), dir, to.c_str(), 0));
    }
    int rename(int dir, const std::string& from, const std::string& to) override {
        return result(::renameat(dir, from.c_str(), dir, to.c_str()));
    }
    int remove(int dir, const std::string& name) override { return result(::unlinkat(dir, name.c_str(), 0)); }
    int remove_directory(int dir, const std::string& name) override {
        return result(::unlinkat(dir, name.c_str(), AT_REMOVEDIR));
    }
    uid_t user() override { return ::geteuid(); }
    mode_t new_file_mode() override {
        // The mask can only be read by setting it, so the old one is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // A mask of 022 gives 0644.
        return 0666 & ~mask;
    }
    std::string token() override {
        unsigned char bytes[token_bytes] = {};
        std::size_t got = 0;
        // getrandom may give fewer bytes than asked or be interrupted, so it is called until the
        // array is full or it fails.
        while (got < sizeof bytes) {
            const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // A partly filled array is not used: token_text then gets null, with the clock and process
        // number beside it.
        return token_text(got == sizeof bytes ? bytes : nullptr, static_cast<std::uint64_t>(now_ms()),
                          static_cast<std::uint64_t>(::getpid()));
    }
    std::int64_t now_ms() override {
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        // Milliseconds of a clock that setting the date does not move: good for measuring waits,
        // not for telling the time.
        return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
    }
    void pause_ms(int ms) override {
        // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
        // A signal can end the pause early, as it is not resumed.
        const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
};

}  // namespace

file_ops& system_files() {
    // Built at the first call and shared by every caller; it holds no state of its own.
    static system_file_ops ops;
    return ops;
}

}  // namespace talvor
