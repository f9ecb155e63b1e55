#include "system/log_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/write_all.h"

namespace talvor {

std::string name_in_directory(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}

bool ends_in_separator(const std::string& path) { return !path.empty() && path.back() == '/'; }

// A directory is not a log, even where the system would open it. A FIFO is opened
// without waiting for a writer, so that the screen is painted before anything waits;
// it is left non-blocking until the first read, which waits (see wait_for_data).
int open_log_file(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (!S_ISFIFO(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Logs copied from DOS media often carry a lower-case name.
int open_log_in_any_case(const std::string& directory, std::string& path) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) {
        errno = ENOENT;
        return -1;
    }
    std::vector<std::string> matches;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, "CALLERS.LOG") == 0) matches.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(matches.begin(), matches.end());
    int error = ENOENT;
    for (const std::string& name : matches) {
        path = name_in_directory(directory, name);
        const int fd = open_log_file(path);
        error = errno;
        if (fd >= 0) return fd;
    }
    errno = error;
    return -1;
}

int open_standard_input_log() {
    if (::isatty(0)) return -2;
    return ::fcntl(0, F_DUPFD_CLOEXEC, 3);  // a descriptor of its own, so closing the log leaves fd 0
}

bool is_file_not_directory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void close_log_file(int fd) { ::close(fd); }

bool is_character_device(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

bool is_waiting_fifo(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

void wait_for_data(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

std::int64_t read_log(int fd, char* to, std::size_t room) {
    ssize_t n;
    do {
        n = ::read(fd, to, room);
    } while (n < 0 && errno == EINTR);
    return n;
}

std::int64_t read_log_at(int fd, char* to, std::size_t room, std::int64_t at) {
    ssize_t n;
    do {
        n = ::pread(fd, to, room, at);
    } while (n < 0 && errno == EINTR);
    return n;
}

std::int64_t log_offset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

bool seek_log_file(int fd, std::int64_t offset) { return ::lseek(fd, offset, SEEK_SET) == offset; }

std::int64_t regular_file_size(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

bool is_regular_file_at_start(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) == 0;
}

// $TMPDIR, or /tmp when it is unset or empty.
std::string temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// Made with O_TMPFILE and O_EXCL, so that it can never be given a name, or where the
// file system has no O_TMPFILE, by mkostemp (O_EXCL, so never a file or link that was
// there) and unlinked at once; 0600 either way.
int temporary_file(const std::string& where) {
    int fd = ::open(where.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = where + "/.talvor-log-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.data());
    return fd;
}

bool write_log_copy(int fd, const char* bytes, std::size_t size) { return write_all(fd, bytes, size); }

}  // namespace talvor
