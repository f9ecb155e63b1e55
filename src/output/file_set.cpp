#include "output/file_set.h"

#include <unistd.h>

#include <cerrno>

#include "output/held_signals.h"
#include "output/set_locks.h"
#include "output/set_undo.h"
#include "record/quoting.h"
#include "system/output_place.h"
#include "system/path_parts.h"
#include "system/write_all.h"

namespace talvor {

namespace {

using kind = file_info::type;

// Only a regular file is replaced: a directory or device in an output's place would be
// swapped for a regular file. False, with the problem, for anything else but no file.
bool replaceable(const file_info& info, const char* action, const output_file& f, file_problem& problem) {
    if (info.kind == kind::regular || info.kind == kind::absent) return true;
    problem = info.kind == kind::directory ? file_problem{action, f.name, EISDIR, {}}
                                           : file_problem{action, f.name, 0, "not a regular file"};
    return false;
}

// ---- The journal in the first lock file

set_lock* journal_lock(file_set& set) {
    return set.journal_lock >= 0 ? &set.locks[static_cast<std::size_t>(set.journal_lock)] : nullptr;
}

bool write_journal(file_set& set, set_phase phase, file_problem& problem) {
    set_lock* lock = journal_lock(set);
    if (lock == nullptr) return true;
    set.journal.phase = phase;
    set.journal.files.clear();
    for (const output_file* f : set.files)
        if (!f->stream && !f->in_place)
            set.journal.files.push_back({place_digest(f->place), f->existed, f->made.kind == kind::regular,
                                         f->made.device, f->made.inode});
    int e = set.ops->write_all(lock->fd, format_journal(set.journal));
    // Before anything is put in place, the journal that says it is being done is on the disk.
    if (e == 0 && phase != set_phase::writing) e = set.ops->sync(lock->fd);
    if (e == 0) return true;
    problem = {"write", lock->path, e, {}};
    return false;
}

// Finishes or undoes what a run that died recorded in the first lock file.
bool recover(file_set& set, file_problem& problem) {
    set_lock* lock = journal_lock(set);
    if (lock == nullptr) return true;
    std::string text;
    if (const int e = set.ops->read_all(lock->fd, text)) {
        problem = {"read", lock->path, e, {}};
        return false;
    }
    if (text.empty()) return true;
    const std::optional<set_journal> dead = parse_journal(text);
    if (!dead) {
        set.problems.push_back(
            {"trust", lock->path, 0, "it holds no record that this program keeps; nothing in it was acted on"});
        return true;
    }
    return finish_dead_run(*set.ops, set.files, *dead, lock->path, set.problems, problem);
}

// ---- Temporaries

// The temporary made beside the target, owned and moded like the earlier file where
// the process may, like new files where there is none. A directory in which none can be
// made leaves an earlier file to be rewritten in place.
bool make_temporary(file_set& set, output_file& f, file_problem& problem) {
    file_ops& ops = *set.ops;
    const set_names n = names_of(f, set.journal.token);
    const int e = ops.create(f.dir, n.new_name, 0600, f.fd);
    if (e == 0) {
        f.new_name = n.new_name;
        f.old_name = n.old_name;
        if (ops.inspect_open(f.fd, f.made) != 0) f.made = {};  // without it, nothing is ever copied back
        if (f.earlier.kind == kind::regular) {
            // Owner first: changing it clears the set-user and set-group bits of the mode.
            if (ops.give(f.fd, f.earlier.owner, f.earlier.group) != 0 && ops.give(f.fd, -1, f.earlier.group) != 0) {
                // Neither may be kept: the file is the user's, as a new file would be.
            }
        }
        if (ops.set_mode(f.fd, f.earlier.kind == kind::regular ? f.earlier.mode : ops.new_file_mode()) != 0) {
            // A file system without modes refuses, harmlessly.
        }
        return true;
    }
    f.fd = -1;
    if (f.earlier.kind != kind::regular || (e != EACCES && e != EPERM && e != EROFS)) {
        problem = {"create", n.dir_path + n.new_name, e, {}};
        return false;
    }
    // No temporary can be made beside it: the file itself is rewritten, its contents kept.
    // Not a file with a second link, which another user may have made to a file of this
    // user's elsewhere: its other names would be rewritten too.
    if (f.earlier.links > 1) {
        problem = {"open", f.name, 0, "a file with more than one link, in a directory where no temporary can be made"};
        return false;
    }
    int opened = ops.open_existing(f.dir, f.leaf, f.fd);
    file_info now;
    if (opened == 0) opened = ops.inspect_open(f.fd, now);
    if (opened == 0 && !same_file(now, f.earlier)) opened = ESTALE;  // it changed since it was looked at
    if (opened == 0) opened = ops.read_all(f.fd, f.kept);
    if (opened != 0) {
        problem = {"open", f.name, opened, {}};
        return false;
    }
    f.in_place = true;
    return true;
}

bool flush_temporary(file_ops& ops, output_file& f, file_problem& problem) {
    int e = ops.write_all(f.fd, f.text);
    if (e == 0) e = ops.sync(f.fd);
    const int closed = ops.close(f.fd);
    f.fd = -1;
    if (e == 0) e = closed;
    if (e != 0) problem = {"write", f.name, e, {}};
    return e == 0;
}

// One file of the set in place: the earlier file kept under its old name (a second
// link; where links are not supported, renamed there), then the temporary renamed over
// the target. Rewritten in place when there is no temporary.
bool place_one(file_ops& ops, output_file& f, file_problem& problem) {
    if (f.in_place) {
        int e = ops.write_all(f.fd, f.text);
        if (e == 0) e = ops.sync(f.fd);
        if (e == 0) return true;
        problem = {"write", f.name, e, {}};
        return false;
    }
    if (f.existed && ops.link(f.dir, f.leaf, f.old_name) != 0) {
        if (const int e = ops.rename(f.dir, f.leaf, f.old_name)) {
            problem = {"write", f.name, e, {}};
            return false;
        }
    }
    if (const int e = ops.rename(f.dir, f.new_name, f.leaf)) {
        problem = {"write", f.name, e, {}};
        return false;
    }
    return true;
}

bool put_back_file(file_set& set, output_file& f, file_problem& problem) {
    if (!f.in_place) return put_back(*set.ops, f, names_of(f, set.journal.token), f.existed, problem);
    int e = set.ops->write_all(f.fd, f.kept);
    if (e == 0) e = set.ops->sync(f.fd);
    if (e == 0) return true;
    problem = {"put back", f.place, e, {}};
    return false;
}

bool write_stream(output_file& f, file_problem& problem) {
    if (write_all(f.fd, f.text)) return true;
    problem = {"write", f.name, errno, {}};
    return false;
}

// The set is done with: descriptors closed, locks given up (the first lock file kept
// when it holds a journal the next run needs), held signals delivered.
void release(file_set& set, bool keep_journal) {
    file_ops& ops = *set.ops;
    // The locks first: their names are taken in the files' directories.
    for (std::size_t k = set.locks.size(); k-- > 0;)
        drop_set_lock(ops, set.locks[k], keep_journal && static_cast<int>(k) == set.journal_lock, set.problems);
    for (output_file* f : set.files) {
        if (f->fd >= 0) {
            if (f->stream)
                ::close(f->fd);
            else
                ops.close(f->fd);
        }
        if (f->dir >= 0 && !f->stream) ops.close(f->dir);
        f->fd = f->dir = -1;
        f->new_name.clear();
        f->old_name.clear();
        f->kept.clear();
    }
    set.files.clear();
    set.locks.clear();
    set.journal_lock = -1;
    release_ending_signals(set.signals);
}

file_failure failed(file_failure::kind what, const output_file& f, file_problem problem) {
    return {what, f.name, std::move(problem)};
}

}  // namespace

file_set::~file_set() { discard_file_set(*this); }

void discard_file_set(file_set& set) {
    file_problem ignored;
    for (output_file* f : set.files)
        if (!f->new_name.empty()) {
            if (f->fd >= 0) set.ops->close(f->fd);
            f->fd = -1;
            remove_regular(*set.ops, f->dir, f->new_name, f->place, ignored);
        }
    release(set, false);
}

file_failure add_to_set(file_set& set, output_file& file, std::string_view name, bool streams) {
    file.name = std::string(name);
    file.text.clear();
    file.stream = file.in_place = file.existed = false;
    file.earlier = file.made = {};
    output_place found;
    file_problem problem;
    if (!find_output_place(name, set.ops->user(), streams, found, problem)) {
        discard_file_set(set);
        return failed(file_failure::kind::cannot_open, file, problem);
    }
    file.place = found.place;
    if (found.stream) {
        file.stream = true;
        file.fd = found.fd;
        set.files.push_back(&file);
        file_info identity;
        if (set.ops->inspect_open(file.fd, identity) == 0)
            for (const kept_off_file& k : set.kept_off)
                if (same_file(identity, k.identity)) {
                    discard_file_set(set);
                    return failed(file_failure::kind::cannot_open, file,
                                  {"write", file.name, 0, "the same file as the log " + quoted_name(k.name)});
                }
        return {};
    }
    file.dir = found.fd;
    file.leaf = found.leaf;
    return join_set(set, file);
}

file_failure join_set(file_set& set, output_file& file) {
    auto fail = [&](std::string action, std::string path, int error, std::string why = {}) {
        set.files.push_back(&file);  // given up with the set: its directory closed
        discard_file_set(set);
        return failed(file_failure::kind::cannot_open, file,
                      {std::move(action), std::move(path), error, std::move(why)});
    };
    file_ops& ops = *set.ops;
    if (const int e = ops.inspect(file.dir, file.leaf, file.earlier)) return fail("open", file.name, e);
    if (file_problem p; !replaceable(file.earlier, "open", file, p)) return fail(p.action, p.path, p.error, p.why);
    if (file.earlier.kind == kind::regular) {
        if (const int e = ops.may_write(file.dir, file.leaf)) return fail("open", file.name, e);
        for (const kept_off_file& k : set.kept_off)
            if (same_file(file.earlier, k.identity))
                return fail("write", file.name, 0, "the same file as the log " + quoted_name(k.name));
    }
    for (const output_file* other : set.files)
        if (other->place == file.place || same_file(other->earlier, file.earlier))
            return fail("open", file.name, 0, "the same file as another output");
    set.files.push_back(&file);
    return {};
}

file_failure open_file_set(file_set& set) {
    file_ops& ops = *set.ops;
    file_problem problem;
    auto fail = [&](const output_file& f) {
        discard_file_set(set);
        return failed(file_failure::kind::cannot_open, f, problem);
    };
    hold_ending_signals(set.signals);
    const std::int64_t deadline = ops.now_ms() + lock_wait_ms;
    for (output_file* f : set.files) {
        if (f->stream) continue;
        set_lock lock;
        if (!take_set_lock(ops, *f, deadline, lock, set.problems, problem)) return fail(*f);
        set.locks.push_back(lock);
        if (set.journal_lock < 0 && lock.fd >= 0 && !lock.name.empty() && !lock.foreign)
            set.journal_lock = static_cast<int>(set.locks.size()) - 1;
    }
    if (!set.files.empty() && !recover(set, problem)) {
        // A journal stays for the next run, which tries again: what it names is not lost.
        // (A lock file this run made, empty, goes as usual.)
        file_failure failure = failed(file_failure::kind::cannot_open, *set.files.front(), problem);
        const set_lock* lock = journal_lock(set);
        release(set, lock != nullptr && lock->identity.size > 0);
        return failure;
    }
    // What a dead run's journal put back is the earlier file now: its owner and mode are kept.
    for (output_file* f : set.files) {
        if (f->stream) continue;
        if (const int e = ops.inspect(f->dir, f->leaf, f->earlier)) {
            problem = {"open", f->name, e, {}};
            return fail(*f);
        }
        if (!replaceable(f->earlier, "open", *f, problem)) return fail(*f);
    }
    set.journal.token = ops.token();
    for (output_file* f : set.files) f->existed = f->earlier.kind == kind::regular;
    if (!write_journal(set, set_phase::writing, problem)) return fail(*set.files.front());
    for (output_file* f : set.files)
        if (!f->stream && !make_temporary(set, *f, problem)) return fail(*f);
    return {};
}

file_failure replace_file_set(file_set& set) {
    file_ops& ops = *set.ops;
    file_failure failure;
    file_problem problem;
    auto fail = [&](const output_file& f) {
        failure = failed(file_failure::kind::cannot_write, f, problem);
        discard_file_set(set);
        return failure;
    };
    file_size_signal_ignored guard;
    for (output_file* f : set.files)
        if (!f->stream && !f->in_place && !flush_temporary(ops, *f, problem)) return fail(*f);
    for (output_file* f : set.files) {
        if (f->stream || f->in_place) continue;
        file_info now;
        if (const int e = ops.inspect(f->dir, f->leaf, now)) {
            problem = {"write", f->name, e, {}};
            return fail(*f);
        }
        f->existed = now.kind == kind::regular;
        if (!replaceable(now, "write", *f, problem)) return fail(*f);
    }
    if (!write_journal(set, set_phase::placing, problem)) return fail(*set.files.front());

    std::size_t placed = 0;
    while (placed < set.files.size() && (set.files[placed]->stream || place_one(ops, *set.files[placed], problem)))
        ++placed;
    if (placed < set.files.size()) {
        failure = failed(file_failure::kind::cannot_write, *set.files[placed], problem);
        // Every file back as it was, the one that failed too (it may be half done).
        bool all_back = true;
        for (std::size_t k = 0; k < set.files.size(); ++k) {
            output_file& f = *set.files[k];
            if (f.stream) continue;
            file_problem not_back;
            const bool back = k <= placed ? put_back_file(set, f, not_back)
                                          : f.in_place || remove_regular(ops, f.dir, f.new_name, f.place, not_back);
            if (!back) {
                set.problems.push_back(not_back);
                all_back = false;
            }
        }
        // What could not be put back stays, with the journal the next run takes it back by.
        file_problem unrecorded;
        const bool recorded = !all_back && write_journal(set, set_phase::undoing, unrecorded);
        if (!all_back && !recorded) set.problems.push_back(unrecorded);
        if (!all_back) failure.earlier = file_failure::outcome::next_run;
        release(set, recorded);
        return failure;
    }

    bool tidy = true;
    for (output_file* f : set.files) {
        if (f->stream || f->in_place || !f->existed) continue;
        file_problem not_removed;
        if (remove_regular(ops, f->dir, f->old_name, directory_part(f->place) + f->old_name, not_removed)) continue;
        set.problems.push_back(not_removed);
        tidy = false;
    }
    // The files are in place; the streams get their copies now, when nothing can undo them.
    for (output_file* f : set.files)
        if (f->stream && !failure && !write_stream(*f, problem)) {
            failure = failed(file_failure::kind::cannot_write, *f, problem);
            failure.earlier = file_failure::outcome::written;
        }
    // Kept earlier files that could not be removed are left to the next run, which finds
    // the set placed and removes them.
    release(set, !tidy);
    return failure;
}

}  // namespace talvor
