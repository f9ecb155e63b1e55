#include "system/output_place.h"

#include "system/path_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace talvor {

namespace {

constexpr int most_links = 40;  // as the kernel's own limit on a chain of links

bool all_digits(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool fail(file_problem& problem, std::string action, std::string path, int error, std::string why = {}) {
    problem = {std::move(action), std::move(path), error, std::move(why)};
    return false;
}

// The stream `fd` stands for, as a descriptor of this output's own.
bool take_stream(int fd, std::string_view name, output_place& out, file_problem& problem) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return fail(problem, "open", std::string(name), errno);
    out = {true, copy, {}, std::string(name)};
    return true;
}

}  // namespace

int descriptor_named(std::string_view path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (path.substr(0, prefix.size()) != prefix) continue;
        const std::string_view number = path.substr(prefix.size());
        if (all_digits(number)) return std::atoi(std::string(number).c_str());
    }
    return -1;
}

bool find_output_place(std::string_view name, uid_t user, bool streams, output_place& out, file_problem& problem) {
    std::string path(name);
    for (int hops = 0; hops <= most_links; ++hops) {
        if (const int fd = descriptor_named(path); fd >= 0 && streams) return take_stream(fd, name, out, problem);
        const std::string dir = directory_part(path), leaf = file_part(path);
        if (leaf.empty() || leaf == "." || leaf == "..") return fail(problem, "open", std::string(name), EISDIR);
        const int dir_fd = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd < 0) return fail(problem, "open", std::string(name), errno);
        struct stat st;
        if (::fstatat(dir_fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                const int error = errno;
                ::close(dir_fd);
                return fail(problem, "open", std::string(name), error);
            }
        } else if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != user && st.st_uid != 0) {
                ::close(dir_fd);
                return fail(problem, "open", path, 0,
                            "a link that belongs to another user (uid " + std::to_string(st.st_uid) +
                                "); only the user's own links and root's are followed");
            }
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(dir_fd, leaf.c_str(), target, sizeof target - 1);
            const int error = errno;
            ::close(dir_fd);
            if (n < 0) return fail(problem, "open", path, error);
            const std::string to(target, static_cast<std::size_t>(n));
            path = !to.empty() && to[0] == '/' ? to : dir + to;
            continue;
        } else if (streams && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISBLK(st.st_mode)) {
            // A pipe, a terminal, a socket or a device such as /dev/null: written to, never replaced.
            const int fd = ::openat(dir_fd, leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
            const int error = errno;
            ::close(dir_fd);
            if (fd < 0) return fail(problem, "open", std::string(name), error);
            out = {true, fd, {}, std::string(name)};
            return true;
        }
        // The full path names the file wherever a later run starts (its journal digest).
        char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
        if (real == nullptr) {
            const int error = errno;
            ::close(dir_fd);
            return fail(problem, "open", std::string(name), error);
        }
        std::string place = real;
        std::free(real);
        if (place.back() != '/') place += '/';
        out = {false, dir_fd, leaf, place + leaf};
        return true;
    }
    return fail(problem, "open", std::string(name), ELOOP);
}

}  // namespace talvor
