#include "output/set_locks.h"

#include "output/set_journal.h"
#include "record/quoting.h"
#include "system/path_parts.h"

#include <cerrno>
#include <optional>
#include <cstring>

namespace talvor {

namespace {

// Why a lock file is not trusted, for the messages.
std::string distrust(const file_info& info, uid_t user) {
    if (info.kind != file_info::type::regular) return "not a regular file";
    if (info.links != 1) return "a file with more than one link";
    if (!users_or_roots(info.owner, user))
        return "a file that belongs to another user (uid " + std::to_string(info.owner) + ")";
    return "a file that other users may read or write";
}

// An empty lock file of the user's own that others may read (left by an earlier version
// of the program) is replaced without a word: nothing in it is being ignored.
bool harmless(const file_info& info, uid_t user) {
    return info.kind == file_info::type::regular && info.links == 1 && info.owner == user && info.size == 0 &&
           (info.mode & 022) == 0;
}

constexpr int lock_pause_ms = 20;

// How long a lock another user's run holds (or may hold) was waited for.
std::string waited_for(uid_t owner) {
    return "waited " + std::to_string(lock_wait_ms / 1000) + " seconds for the run of uid " + std::to_string(owner) +
           " that may hold it";
}

}  // namespace

bool trusted_lock_file(const file_info& info, uid_t user) {
    return info.kind == file_info::type::regular && info.links == 1 && users_or_roots(info.owner, user) &&
           (info.mode & 077) == 0;
}

bool take_set_lock(file_ops& ops, const output_file& file, std::int64_t deadline, set_lock& lock,
                   std::vector<file_problem>& notes, file_problem& problem) {
    const uid_t user = ops.user();
    lock = {file.dir, "." + file.leaf + ".talvor-lock", directory_part(file.place) + "." + file.leaf + ".talvor-lock"};
    bool created = false;  // this attempt made the lock file: a failure removes it again
    auto fail = [&](int error, std::string why = {}) {
        file_info now;
        if (created && ops.inspect(lock.dir, lock.name, now) == 0 &&
            (lock.identity.kind == file_info::type::absent || same_file(now, lock.identity)))
            ops.remove(lock.dir, lock.name);
        if (lock.fd >= 0) ops.close(lock.fd);
        lock.fd = -1;
        problem = {"lock", lock.path, error, std::move(why)};
        return false;
    };
    for (;;) {
        file_info info;
        if (const int e = ops.inspect(lock.dir, lock.name, info)) return fail(e);
        if (info.kind == file_info::type::absent) {
            const int e = ops.create(lock.dir, lock.name, 0600, lock.fd);
            if (e == EEXIST) continue;  // another run made it meanwhile
            created = e == 0;
            if (e == EACCES || e == EPERM || e == EROFS) {
                // No file can be made here: the earlier file is locked instead, and the
                // files of this directory can only be rewritten in place.
                lock.name.clear();
                lock.path = file.place;
                if (file.earlier.kind != file_info::type::regular) return true;  // nothing to lock
                if (const int o = ops.open_existing(lock.dir, file.leaf, lock.fd)) return fail(o);
            } else if (e != 0) {
                return fail(e);
            }
        } else if (trusted_lock_file(info, user)) {
            if (const int e = ops.open_existing(lock.dir, lock.name, lock.fd)) {
                if (e == ENOENT) continue;  // its holder removed it meanwhile
                // Root's lock file, which another user may not open: its run is waited for.
                if ((e == EACCES || e == EPERM) && info.owner != user) {
                    if (ops.now_ms() >= deadline)
                        return fail(0, "a lock file of uid " + std::to_string(info.owner) +
                                           "'s that this user may not open (" + std::strerror(e) + "); " +
                                           waited_for(info.owner));
                    ops.pause_ms(lock_pause_ms);
                    continue;
                }
                return fail(e);
            }
        } else {
            // Not a lock file of this user's: nothing in it is acted on. A run that holds
            // it (or may: this user cannot look) is waited for, as for a lock of this
            // user's; then its name is ours to use, so it goes where it may.
            const std::string why = distrust(info, user);
            bool held = false;
            const int looked = ops.lock_held(lock.dir, lock.name, held);
            if (looked == ENOENT) continue;  // its holder removed it meanwhile
            const bool maybe_held = held || (looked != 0 && looked != ELOOP);
            if (maybe_held && ops.now_ms() < deadline) {
                ops.pause_ms(lock_pause_ms);
                continue;
            }
            // Another user's journal of an unfinished run is that user's to finish: it is
            // left, said so, and locked as it is (this run's journal goes elsewhere).
            if (info.kind == file_info::type::regular && info.links == 1 && info.owner != user) {
                if (const int e = ops.open_reading(lock.dir, lock.name, lock.fd); e == 0) {
                    std::string text;
                    std::optional<set_journal> journal;
                    file_info now;
                    if (ops.read_all(lock.fd, text) == 0) journal = parse_journal(text);
                    if (journal && ops.inspect_open(lock.fd, now) == 0 && same_file(now, info) &&
                        ops.lock(lock.fd) == 0) {
                        lock.identity = now;
                        lock.foreign = true;
                        notes.push_back({"finish", lock.path, 0,
                                         "it holds the record of an unfinished run of uid " +
                                             std::to_string(info.owner) + "'s, which this run does not act on: it "
                                             "is left for that user's next run, with its temporaries "
                                             ".talvor-*." + journal->token + ".*"});
                        return true;
                    }
                    ops.close(lock.fd);
                    lock.fd = -1;
                    if (journal) continue;  // it changed, or a run took it meanwhile: looked at again
                }
            }
            if (info.kind == file_info::type::directory) {
                // A directory: removed when empty, else moved aside under a name of this
                // run's own, so that a name anyone may make never stops the run for good.
                std::string aside;
                int e = ops.remove_directory(lock.dir, lock.name);
                if (e == ENOTEMPTY || e == EEXIST) {
                    aside = lock.name + "." + ops.token() + ".aside";
                    e = ops.rename(lock.dir, lock.name, aside);
                }
                if (e != 0 && e != ENOENT)
                    return fail(0, "a directory that this user cannot remove (" + std::string(std::strerror(e)) + ")");
                notes.push_back({"trust", lock.path, 0,
                                 aside.empty() ? "a directory; it was removed"
                                               : "a directory; it was moved aside as " +
                                                     quoted_name(directory_part(lock.path) + aside)});
                continue;
            }
            if (const int e = ops.remove(lock.dir, lock.name); e != 0 && e != ENOENT)
                return fail(0, why + " that this user cannot remove (" + std::strerror(e) + ")" +
                                   (maybe_held ? "; " + waited_for(info.owner) : ""));
            if (!harmless(info, user)) notes.push_back({"trust", lock.path, 0, why + "; it was removed"});
            continue;
        }
        if (const int e = ops.inspect_open(lock.fd, lock.identity)) return fail(e);
        if (!lock.name.empty() && !trusted_lock_file(lock.identity, user)) {
            ops.close(lock.fd);  // it changed between the look and the open
            lock.fd = -1;
            created = false;
            continue;
        }
        for (;;) {
            const int e = ops.lock(lock.fd);
            if (e == 0) break;
            if (e != EWOULDBLOCK && e != EAGAIN) return true;  // a file system without locks: unserialised
            created = false;  // another run holds it now: it is that run's to remove
            if (ops.now_ms() >= deadline)
                return fail(0, "another run has been writing these files for " + std::to_string(lock_wait_ms / 1000) +
                                   " seconds");
            ops.pause_ms(lock_pause_ms);
        }
        if (lock.name.empty()) return true;
        // The holder this run waited for may have removed the file: then it is another's lock.
        file_info now;
        if (const int e = ops.inspect(lock.dir, lock.name, now)) return fail(e);
        if (same_file(now, lock.identity)) return true;
        ops.close(lock.fd);
        lock.fd = -1;
        created = false;
    }
}

void drop_set_lock(file_ops& ops, set_lock& lock, bool keep_file, std::vector<file_problem>& notes) {
    if (lock.fd < 0) return;
    if (!lock.name.empty() && !keep_file && !lock.foreign) {
        // Removed while it is held: a run waiting for it finds the name gone or another
        // file under it, and starts again.
        file_info now;
        int e = ops.inspect(lock.dir, lock.name, now);
        if (e == 0 && same_file(now, lock.identity)) e = ops.remove(lock.dir, lock.name);
        if (e != 0) {
            notes.push_back({"remove", lock.path, e, {}});
            ops.write_all(lock.fd, "");  // left empty, it makes the next run do nothing but take it
        }
    }
    ops.close(lock.fd);
    lock.fd = -1;
}

}  // namespace talvor
