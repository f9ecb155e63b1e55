// The file operations the output set is made of, behind one small interface so that the
// set's steps can run against the real file system or against a model of one in memory
// (where any step can be made to fail, or the process to die at it).
//
// Every name is one entry of an open directory (`dir`, a descriptor or the model's
// handle): no operation follows a symbolic link or leaves the directory it is given.
// Operations return 0 or the errno of what failed.
#pragma once

#include <sys/types.h>

#if defined(_WIN32)
// Windows has no user or group numbers: its file operations report those of root (0).
using uid_t = unsigned;
using gid_t = unsigned;
#ifndef ESTALE
#define ESTALE 116  // a file that changed under its name: an error number Windows lacks
#endif
#endif

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvor {

// The files a run may trust as its own: those of the user it runs as, and root's.
inline bool users_or_roots(uid_t owner, uid_t user) { return owner == user || owner == 0; }

struct file_info {
    enum class type { absent, regular, directory, link, other };
    type kind = type::absent;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;  // permission bits only
    std::uint64_t links = 0;
    std::uint64_t device = 0, inode = 0;
    std::uint64_t size = 0;
};

// One step that failed: what it did, on which path, and the error.
struct file_problem {
    std::string action;  // "open", "write", "lock", "remove", "put back", "recover"
    std::string path;
    int error = 0;       // errno of the call that failed
    std::string why = {};  // the reason when no call failed ("not a regular file")
};

inline bool same_file(const file_info& a, const file_info& b) {
    return a.kind != file_info::type::absent && a.device == b.device && a.inode == b.inode;
}

class file_ops {
public:
    virtual ~file_ops() = default;

    // The entry itself, a link not followed; an absent name is `absent`, not an error.
    virtual int inspect(int dir, const std::string& name, file_info& info) = 0;
    virtual int inspect_open(int fd, file_info& info) = 0;
    // A new regular file, read-write, failing with EEXIST when the name is taken.
    virtual int create(int dir, const std::string& name, mode_t mode, int& fd) = 0;
    // An existing entry, read-write, without following a link or waiting (a FIFO).
    virtual int open_existing(int dir, const std::string& name, int& fd) = 0;
    // An existing entry, for reading only, the same way.
    virtual int open_reading(int dir, const std::string& name, int& fd) = 0;
    // Whether the effective user may write the entry.
    virtual int may_write(int dir, const std::string& name) = 0;

    // An exclusive lock on the open file, without waiting: EWOULDBLOCK when it is held.
    virtual int lock(int fd) = 0;
    // Whether a run holds a lock on the entry: `held` when an exclusive lock on it cannot
    // be had without waiting. The entry is opened for reading only, no link followed; the
    // errno of that open when it cannot be (the answer is then not known).
    virtual int lock_held(int dir, const std::string& name, bool& held) = 0;
    virtual int read_all(int fd, std::string& text) = 0;
    // The whole file becomes `text`.
    virtual int write_all(int fd, std::string_view text) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int give(int fd, uid_t owner, gid_t group) = 0;
    virtual int set_mode(int fd, mode_t mode) = 0;

    virtual int link(int dir, const std::string& from, const std::string& to) = 0;
    virtual int rename(int dir, const std::string& from, const std::string& to) = 0;
    virtual int remove(int dir, const std::string& name) = 0;
    // An empty directory removed; ENOTEMPTY (or EEXIST) when it holds anything.
    virtual int remove_directory(int dir, const std::string& name) = 0;

    virtual uid_t user() = 0;
    virtual mode_t new_file_mode() = 0;  // what the umask leaves of 0666
    // Eight characters of [a-z0-9], different in every run.
    virtual std::string token() = 0;
    virtual std::int64_t now_ms() = 0;
    virtual void pause_ms(int ms) = 0;
};

// The real file system.
file_ops& system_files();

}  // namespace talvor
