#include "system/output_place.h"

#include "system/path_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace talvor {

namespace {

constexpr int most_links = 40;  // as the kernel's own limit on a chain of links
// How long a FIFO named for an output is given to find a reader: as long as a run
// waits for another run's locks.
constexpr int reader_wait_ms = 5000, reader_pause_ms = 20;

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
    if (const int fd = standard_stream_named(path); fd >= 0) return fd;
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (path.substr(0, prefix.size()) != prefix) continue;
        const std::string_view number = path.substr(prefix.size());
        if (all_digits(number)) return std::atoi(std::string(number).c_str());
    }
    return -1;
}

namespace {

// The FIFO `leaf` of `dir` as a stream, opened without waiting: a FIFO no process reads
// fails the open at once, and is tried again for as long as a run waits for another's
// locks; then the run fails with the reason instead of waiting for ever.
bool open_stream(int dir, const std::string& leaf, bool fifo, const std::string& name, output_place& out,
                 file_problem& problem) {
    for (int waited = 0;; waited += reader_pause_ms) {
        const int fd = ::openat(dir, leaf.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // written to as usual
            out = {true, fd, {}, name};
            return true;
        }
        if (!fifo || errno != ENXIO) return fail(problem, "open", name, errno);
        if (waited >= reader_wait_ms)
            return fail(problem, "open", name, 0,
                        "a FIFO that no process read for " + std::to_string(reader_wait_ms / 1000) + " seconds");
        const timespec pause{0, reader_pause_ms * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
}

// Whether a link may be followed: the user's own, root's, or one of the owner of the
// directory it is in when no one else may write that directory (the kernel's rule for
// links in sticky directories, taken to every directory). `on_the_way`: a directory of
// the path; the last name follows only the user's own links and root's.
bool link_trusted(const struct stat& link, const struct stat& dir, uid_t user, bool on_the_way) {
    if (users_or_roots(link.st_uid, user)) return true;
    return on_the_way && link.st_uid == dir.st_uid && (dir.st_mode & 022) == 0;
}

// The components of `path` pushed on `rest` so that the first is on top.
void push_components(std::string_view path, std::vector<std::string>& rest) {
    std::vector<std::string> parts;
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > at) parts.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    rest.insert(rest.end(), parts.rbegin(), parts.rend());
}

// A walk down the directories of a path, one name at a time, never letting the system
// follow a link: each link is looked at and followed here, or refused.
struct directory_walk {
    int fd = -1;        // the directory reached
    std::string where;  // its full path, links resolved (no trailing slash but for "/")
    int hops = 0;

    ~directory_walk() {
        if (fd >= 0) ::close(fd);
    }
    void move_to(int next, std::string next_where) {
        if (fd >= 0) ::close(fd);
        fd = next;
        where = std::move(next_where);
    }
    std::string below(const std::string& name) const { return where == "/" ? "/" + name : where + "/" + name; }
};

// Starts the walk at the root for an absolute path, else at the working directory.
bool start_walk(const std::string& path, directory_walk& walk, int& error) {
    const bool absolute = !path.empty() && path[0] == '/';
    const int fd = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    std::string where = "/";
    if (!absolute) {
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd == nullptr) {
            error = errno;
            ::close(fd);
            return false;
        }
        where = cwd;
        std::free(cwd);
    }
    walk.move_to(fd, where);
    return true;
}

std::string parent_of(const std::string& where) {
    const std::size_t slash = where.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : where.substr(0, slash);
}

}  // namespace

bool find_output_place(std::string_view name, uid_t user, bool streams, output_place& out, file_problem& problem,
                       const std::function<void(const std::string&)>& between) {
    const std::string given(name);
    if (const int fd = descriptor_named(given); fd >= 0 && streams) return take_stream(fd, name, out, problem);
    if (file_part(given).empty() || file_part(given) == "." || file_part(given) == "..")
        return fail(problem, "open", given, EISDIR);
    directory_walk walk;
    if (int e = 0; !start_walk(given, walk, e)) return fail(problem, "open", given, e);
    // The names still to walk, the next on top. The last is never "." or "..": the name given
    // and every link's target are refused above and below when they end so.
    std::vector<std::string> rest;
    push_components(given, rest);
    std::string path = given;  // the last name's path as the messages give it
    while (!rest.empty()) {
        const std::string part = rest.back();
        rest.pop_back();
        const bool last = rest.empty();
        if (part == "." && !last) continue;
        if (part == ".." && !last) {
            // ".." is never a link: it goes where the system says, the walked path with it.
            const int up = ::openat(walk.fd, "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (up < 0) return fail(problem, "open", given, errno);
            walk.move_to(up, parent_of(walk.where));
            continue;
        }
        struct stat st;
        int link_fd = -1;  // a link on the way, opened itself: what is judged is what is read
        if (!last) {
            if (between) between(walk.below(part));
            // A directory is opened without following a link, in one call: what is opened
            // is a directory, never where a link (there now or swapped in) points.
            const int next = ::openat(walk.fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next >= 0) {
                walk.move_to(next, walk.below(part));
                continue;
            }
            if (errno != ENOTDIR && errno != ELOOP) return fail(problem, "open", given, errno);
            link_fd = ::openat(walk.fd, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (link_fd < 0) return fail(problem, "open", given, errno);
            const int error = ::fstat(link_fd, &st) != 0 ? errno : S_ISLNK(st.st_mode) ? 0 : ENOTDIR;
            if (error != 0) {
                ::close(link_fd);
                return fail(problem, "open", given, error);
            }
        } else if (::fstatat(walk.fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return fail(problem, "open", given, errno);
            st.st_mode = 0;  // no file yet: made here
        }
        if (S_ISLNK(st.st_mode)) {
            struct stat dir_st;
            const std::string link_path = last ? path : walk.below(part);
            if (::fstat(walk.fd, &dir_st) != 0) {
                const int error = errno;
                if (link_fd >= 0) ::close(link_fd);
                return fail(problem, "open", given, error);
            }
            if (!link_trusted(st, dir_st, user, !last)) {
                if (link_fd >= 0) ::close(link_fd);
                return fail(problem, "open", link_path, 0,
                            last ? "a link that belongs to another user (uid " + std::to_string(st.st_uid) +
                                       "); only the user's own links and root's are followed"
                                 : "a directory on the way that is a link of another user's (uid " +
                                       std::to_string(st.st_uid) +
                                       "); only links of the user's own, root's or the directory's sole writer's "
                                       "are followed");
            }
            char target[PATH_MAX];
            const ssize_t n = link_fd >= 0 ? ::readlinkat(link_fd, "", target, sizeof target - 1)
                                           : ::readlinkat(walk.fd, part.c_str(), target, sizeof target - 1);
            const int error = errno;
            if (link_fd >= 0) ::close(link_fd);
            if (n < 0) return fail(problem, "open", link_path, error);
            if (++walk.hops > most_links) return fail(problem, "open", given, ELOOP);
            const std::string to(target, static_cast<std::size_t>(n));
            if (last) {
                path = !to.empty() && to[0] == '/' ? to : directory_part(path) + to;
                if (const int fd = descriptor_named(path); fd >= 0 && streams) return take_stream(fd, name, out, problem);
            }
            if (!to.empty() && to[0] == '/') {
                const int root_fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root_fd < 0) return fail(problem, "open", given, errno);
                walk.move_to(root_fd, "/");
            }
            if (last && (file_part(to).empty() || file_part(to) == "." || file_part(to) == ".."))
                return fail(problem, "open", given, EISDIR);
            push_components(to, rest);
            continue;
        }
        if (streams && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode) && !S_ISBLK(st.st_mode) && st.st_mode != 0) {
            // A pipe, a terminal, a socket or a device such as /dev/null: written to, never
            // replaced. A FIFO is a stream only when it is the user's own or root's: another
            // user's would hold the run up, or read what it writes. It is opened without
            // waiting for a reader, and fails when none comes.
            if (S_ISFIFO(st.st_mode) && !users_or_roots(st.st_uid, user))
                return fail(problem, "open", given, 0,
                            "a FIFO that belongs to another user (uid " + std::to_string(st.st_uid) +
                                "); only the user's own FIFOs and root's are written to");
            return open_stream(walk.fd, part, S_ISFIFO(st.st_mode), given, out, problem);
        }
        out = {false, walk.fd, part, walk.below(part)};
        walk.fd = -1;  // the caller's now
        return true;
    }
    return fail(problem, "open", given, EISDIR);
}

}  // namespace talvor
