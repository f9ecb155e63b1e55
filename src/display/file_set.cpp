#include "display/file_set.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace talvor {

namespace {

// ---- Paths

std::string directory_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_part(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The full path of the file `name` stands for: a link is written where it points, as
// writing through it would; the directory is made absolute so that the journal names
// the file wherever the next run starts. False (errno set) when the directory is missing.
bool full_place(const std::string& name, std::string& place) {
    std::string target = name;
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(name.c_str(), nullptr)) {
            place = real;
            std::free(real);
            return true;
        }
    }
    const std::string dir = directory_part(target);
    char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
    if (real == nullptr) return false;
    place = real;
    std::free(real);
    if (place.empty() || place.back() != '/') place += '/';
    place += file_part(target);
    return true;
}

std::string beside(const std::string& place, const std::string& prefix, const std::string& suffix) {
    return directory_part(place) + prefix + file_part(place) + suffix;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes `path`; a name that is not there is fine.
bool remove_name(const std::string& path) {
    return !exists(path) || ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// ---- Whole reads and writes

bool write_all(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

bool read_all(int fd, std::string& out) {
    out.clear();
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// The whole of `text` in the open file `fd` and nothing else, on the disk.
bool rewrite(int fd, std::string_view text) {
    return write_all(fd, text, 0) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
}

// The contents of file `from` written into file `to` (created when missing).
bool copy_into(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (in < 0) return false;
    std::string text;
    struct stat st {};
    bool ok = read_all(in, text) && ::fstat(in, &st) == 0;
    ::close(in);
    if (!ok) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, st.st_mode & 07777);
    if (out < 0) return false;
    ok = rewrite(out, text);
    const int saved = errno;
    if (::close(out) != 0 && ok) return false;
    errno = saved;
    return ok;
}

// ---- Signals

// A file-size limit must come back as a write error, not end the process: the signal
// it raises is ignored while the files are written, and what was there is restored.
struct file_size_signal_ignored {
    struct sigaction saved {};
    file_size_signal_ignored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved);
    }
    ~file_size_signal_ignored() { sigaction(SIGXFSZ, &saved, nullptr); }
    file_size_signal_ignored(const file_size_signal_ignored&) = delete;
    file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;
};

void hold_ending_signals(file_set& set) {
    if (set.signals_held) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    set.signals_held = sigprocmask(SIG_BLOCK, &ending, &set.signals_before) == 0;
}

// Any signal that came meanwhile is delivered here.
void release_ending_signals(file_set& set) {
    if (!set.signals_held) return;
    set.signals_held = false;
    sigprocmask(SIG_SETMASK, &set.signals_before, nullptr);
}

// ---- The journal in the lock file
//
//   talvor journal 1
//   writing | placing | undoing
//   e <full path>      a file of the set that had an earlier file
//   n <full path>      one that had none

constexpr std::string_view journal_header = "talvor journal 1\n";

// The names a file of the set goes by while it is replaced.
struct set_names {
    std::string place, new_name, old_name;
    bool existed = false;
};

set_names names_for(const std::string& place, bool existed) {
    return {place, beside(place, ".talvor-", ".new"), beside(place, ".talvor-", ".old"), existed};
}

bool write_journal(file_set& set, std::string_view phase) {
    if (!set.journal) return true;
    std::string text(journal_header);
    text += phase;
    text += '\n';
    for (const output_file* f : set.files) {
        if (f->in_place) continue;
        text += f->existed ? "e " : "n ";
        text += f->place;
        text += '\n';
    }
    return write_all(set.lock_fd, text, 0) && ::ftruncate(set.lock_fd, static_cast<off_t>(text.size())) == 0;
}

void clear_journal(file_set& set) {
    if (set.journal && ::ftruncate(set.lock_fd, 0) != 0) {
        // Left as it is, the record only makes the next run look for what is already gone.
    }
}

// Puts the earlier file back in the place of a file of the set, whatever step its
// replacement had reached; the temporary goes. False (with the problem) when the
// earlier file could not be put back.
bool put_back(const set_names& n, file_problem& problem) {
    if (n.existed) {
        if (exists(n.old_name) && ::rename(n.old_name.c_str(), n.place.c_str()) != 0) {
            // The name cannot be put back: its contents can.
            const int error = errno;
            if (!copy_into(n.old_name, n.place)) {
                problem = {"put back", n.place, error};
                return false;
            }
        }
        // A rename onto another link of the same file leaves the kept name: it goes too.
        if (!remove_name(n.old_name)) {
            problem = {"remove", n.old_name, errno};
            return false;
        }
    } else if (!exists(n.new_name) && exists(n.place) && !remove_name(n.place)) {
        problem = {"remove", n.place, errno};  // the new file was placed where none was
        return false;
    }
    if (!remove_name(n.new_name)) {
        problem = {"remove", n.new_name, errno};
        return false;
    }
    return true;
}

// Finishes what a run that died left in the journal: temporaries still being written are
// removed; a set that was being put in place is put in place (every temporary was
// complete before the first was placed); a set that was being taken back is taken back.
bool recover(file_set& set, file_problem& problem) {
    std::string text;
    if (!read_all(set.lock_fd, text)) {
        problem = {"read", set.lock_path, errno};
        return false;
    }
    if (text.empty()) return true;
    std::vector<set_names> entries;
    std::string phase;
    std::size_t at = 0;
    bool well_formed = text.compare(0, journal_header.size(), journal_header) == 0;
    if (well_formed) at = journal_header.size();
    for (int line = 0; well_formed && at < text.size(); ++line) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            well_formed = false;
            break;
        }
        const std::string entry = text.substr(at, end - at);
        at = end + 1;
        if (line == 0) {
            phase = entry;
        } else if (entry.size() > 2 && (entry[0] == 'e' || entry[0] == 'n') && entry[1] == ' ' && entry[2] == '/') {
            entries.push_back(names_for(entry.substr(2), entry[0] == 'e'));
        } else {
            well_formed = false;
        }
    }
    if (!well_formed || (phase != "writing" && phase != "placing" && phase != "undoing")) {
        clear_journal(set);  // not a record this program wrote: nothing in it to act on
        return true;
    }
    for (const set_names& n : entries) {
        if (phase == "writing") {
            if (!remove_name(n.new_name)) problem = {"remove", n.new_name, errno};
        } else if (phase == "placing") {
            if (exists(n.new_name) && ::rename(n.new_name.c_str(), n.place.c_str()) != 0)
                problem = {"recover", n.place, errno};
            else if (!remove_name(n.old_name))
                problem = {"remove", n.old_name, errno};
        } else {
            put_back(n, problem);
        }
        if (problem.error != 0) return false;
    }
    clear_journal(set);
    return true;
}

// ---- The lock

std::int64_t now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Takes the lock of the set whose first file goes to `place` (`target` its earlier file,
// when there is one). Where no lock file can be made, the earlier file itself is locked,
// and the journal is not kept.
bool take_lock(file_set& set, const std::string& place, const struct stat* target, file_problem& problem) {
    set.lock_path = beside(place, ".", ".talvor-lock");
    int fd = ::open(set.lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, new_file_mode());
    set.journal = fd >= 0 && set.lock_path.find('\n') == std::string::npos && place.find('\n') == std::string::npos;
    if (fd >= 0 && target != nullptr) {
        // The lock file belongs to whoever owns the files, as they do.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && st.st_uid != target->st_uid &&
            ::fchown(fd, target->st_uid, target->st_gid) != 0) {
            // Not the owner's: the lock still works, the files are written all the same.
        }
    }
    if (fd < 0) fd = ::open(set.lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0 && target != nullptr) {
        set.lock_path = place;
        fd = ::open(place.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        set.journal = false;
        return true;  // nowhere to lock: the files themselves cannot be made either
    }
    set.lock_fd = fd;
    const std::int64_t until = now_ms() + lock_wait_ms;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            // A file system without locks: the files are still written, unserialised.
            set.journal = false;
            return true;
        }
        if (now_ms() >= until) {
            problem = {"lock", set.lock_path, 0, "another run has been writing these files for 5 seconds"};
            return false;
        }
        const timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

// ---- Putting the files in place

// The temporary made beside the target, owned and moded like the earlier file where
// the process may, like new files where there is none.
int make_temporary(const output_file& file, const struct stat* target) {
    if (!remove_name(file.new_name)) return -1;
    const int fd = ::open(file.new_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (target != nullptr) {
        // Owner first: changing it clears the set-user and set-group bits of the mode.
        if (::fchown(fd, target->st_uid, target->st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), target->st_gid) != 0) {
            // Neither may be kept: the file is the user's, as a new file would be.
        }
    }
    if (::fchmod(fd, target != nullptr ? target->st_mode & 07777 : new_file_mode()) != 0) {
        // A file system without modes refuses, harmlessly.
    }
    return fd;
}

bool flush_temporary(output_file& file, file_problem& problem) {
    bool ok = write_all(file.fd, file.text, 0) && ::fsync(file.fd) == 0;
    int error = errno;
    const int fd = file.fd;
    file.fd = -1;
    // A failed close may have lost data the kernel had not yet stored: that is a failure too.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) problem = {"write", file.name, error};
    return ok;
}

// One file of the set in place: the earlier file kept under its old name (a second
// link; where links are not supported, renamed there), then the temporary renamed over
// the target. Rewritten in place when there is no temporary.
bool place_one(output_file& file, file_problem& problem) {
    if (file.in_place) {
        if (rewrite(file.fd, file.text)) return true;
        problem = {"write", file.name, errno};
        return false;
    }
    if (file.existed) {
        if (!remove_name(file.old_name)) {
            problem = {"remove", file.old_name, errno};
            return false;
        }
        if (::link(file.place.c_str(), file.old_name.c_str()) != 0 &&
            ::rename(file.place.c_str(), file.old_name.c_str()) != 0) {
            problem = {"write", file.name, errno};
            return false;
        }
    }
    if (::rename(file.new_name.c_str(), file.place.c_str()) != 0) {
        problem = {"write", file.name, errno};
        return false;
    }
    return true;
}

bool put_back(output_file& file, file_problem& problem) {
    if (!file.in_place) return put_back(set_names{file.place, file.new_name, file.old_name, file.existed}, problem);
    if (rewrite(file.fd, file.kept)) return true;
    problem = {"put back", file.place, errno};
    return false;
}

// The set is done with: descriptors closed, the lock released, held signals delivered.
// Nothing on disk is touched.
void release(file_set& set) {
    for (output_file* f : set.files) {
        if (f->fd >= 0) ::close(f->fd);
        f->fd = -1;
        f->new_name.clear();
        f->old_name.clear();
        f->kept.clear();
    }
    set.files.clear();
    if (set.lock_fd >= 0) ::close(set.lock_fd);
    set.lock_fd = -1;
    set.journal = false;
    release_ending_signals(set);
}

}  // namespace

file_set::~file_set() { discard_file_set(*this); }

void discard_file_set(file_set& set) {
    for (output_file* f : set.files) discard_output_file(*f);
    if (!set.files.empty()) clear_journal(set);
    release(set);
}

file_failure open_in_set(file_set& set, output_file& file, std::string_view name) {
    file.name = std::string(name);
    file.text.clear();
    file.in_place = false;
    file.kept.clear();
    auto fail = [&](const char* action, const std::string& path, int error, const char* why = nullptr) {
        discard_file_set(set);
        return file_failure{file_failure::kind::cannot_open, file.name, {action, path, error, why}};
    };
    if (!full_place(file.name, file.place)) return fail("open", file.name, errno);
    struct stat st;
    const bool existing = ::stat(file.place.c_str(), &st) == 0;
    if (existing) {
        // Only a regular file is replaced: a directory, device, FIFO or socket in the
        // bulletin's place (even through a link) would be swapped for a regular file.
        if (S_ISDIR(st.st_mode)) return fail("open", file.name, EISDIR);
        if (!S_ISREG(st.st_mode)) return fail("open", file.name, 0, "not a regular file");
        if (::faccessat(AT_FDCWD, file.place.c_str(), W_OK, AT_EACCESS) != 0) return fail("open", file.name, errno);
    } else if (errno != ENOENT) {
        return fail("open", file.name, errno);  // a name that cannot be created, such as one that is too long
    }
    const struct stat* target = existing ? &st : nullptr;
    for (const output_file* other : set.files)
        if (other->place == file.place) return fail("open", file.name, 0, "the same file as another output");

    if (set.files.empty()) {
        file_problem problem;
        if (!take_lock(set, file.place, target, problem) || (set.journal && !recover(set, problem)))
            return fail(problem.action.c_str(), problem.path, problem.error, problem.why);
        hold_ending_signals(set);
    }
    const set_names n = names_for(file.place, existing);
    file.new_name = n.new_name;
    file.old_name = n.old_name;
    file.existed = existing;
    set.files.push_back(&file);
    if (!write_journal(set, "writing")) return fail("write", set.lock_path, errno);

    file.fd = make_temporary(file, target);
    if (file.fd >= 0) return {};
    const int error = errno;
    file.new_name.clear();
    file.old_name.clear();
    if (!existing) return fail("create", n.new_name, error);
    // No temporary can be made beside it: the file itself is rewritten, its contents kept.
    file.fd = ::open(file.place.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (file.fd < 0) return fail("open", file.name, errno);
    if (!read_all(file.fd, file.kept)) return fail("read", file.name, errno);
    file.in_place = true;
    return {};
}

file_failure replace_file_set(file_set& set) {
    file_failure failure;
    auto fail = [&](const output_file& file, const file_problem& problem) {
        failure = {file_failure::kind::cannot_write, file.name, problem};
    };
    file_size_signal_ignored guard;
    file_problem problem;
    for (output_file* f : set.files) {
        if (f->in_place || flush_temporary(*f, problem)) continue;
        fail(*f, problem);
        discard_file_set(set);
        return failure;
    }
    for (output_file* f : set.files) {
        if (f->in_place) continue;
        struct stat st;
        f->existed = ::lstat(f->place.c_str(), &st) == 0;
        if (f->existed && !S_ISREG(st.st_mode)) {
            fail(*f, {"write", f->name, S_ISDIR(st.st_mode) ? EISDIR : 0, "not a regular file"});
            discard_file_set(set);
            return failure;
        }
    }
    if (!write_journal(set, "placing")) {
        fail(*set.files.front(), {"write", set.lock_path, errno});
        discard_file_set(set);
        return failure;
    }

    std::size_t placed = 0;
    while (placed < set.files.size() && place_one(*set.files[placed], problem)) ++placed;
    if (placed < set.files.size()) {
        fail(*set.files[placed], problem);
        // Every file back as it was, the one that failed too (it may be half done).
        bool all_back = true;
        for (std::size_t k = 0; k < set.files.size(); ++k) {
            output_file& f = *set.files[k];
            file_problem not_back;
            bool back = true;
            if (k <= placed) {
                back = put_back(f, not_back);
            } else if (!f.in_place && !remove_name(f.new_name)) {
                back = false;
                not_back = {"remove", f.new_name, errno};
            }
            if (!back) {
                set.problems.push_back(not_back);
                all_back = false;
            }
        }
        // What could not be put back is kept, and the next run takes it back.
        if (all_back)
            clear_journal(set);
        else
            write_journal(set, "undoing");
        release(set);
        return failure;
    }

    bool tidy = true;
    for (output_file* f : set.files) {
        if (f->in_place || !f->existed || remove_name(f->old_name)) continue;
        set.problems.push_back({"remove", f->old_name, errno});
        tidy = false;
    }
    // Kept earlier files that could not be removed are left to the next run.
    if (tidy) clear_journal(set);
    release(set);
    return failure;
}

}  // namespace talvor
