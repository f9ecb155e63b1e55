#include "output/set_undo.h"

#include <cerrno>

#include "system/path_parts.h"

namespace talvor {

namespace {

using kind = file_info::type;

// What stands under `name` in `dir`; false (with the problem) when it cannot be looked at.
bool look_at(file_ops& ops, int dir, const std::string& name, const std::string& path, file_info& info,
             file_problem& problem) {
    if (const int e = ops.inspect(dir, name, info)) {
        problem = {"inspect", path, e, {}};
        return false;
    }
    return true;
}

// Where the kept name cannot be renamed back, its contents are copied into the file
// this run put in the target's place, and only into that: the file is opened without
// following a link and must be the very temporary this run made.
bool copy_back(file_ops& ops, const output_file& f, const set_names& n, int rename_error, file_problem& problem) {
    problem = {"put back", f.place, rename_error, {}};
    if (f.made.kind != kind::regular) return false;
    int to = -1, from = -1;
    file_info info;
    bool ok = ops.open_existing(f.dir, f.leaf, to) == 0 && ops.inspect_open(to, info) == 0 && same_file(info, f.made);
    ok = ok && ops.open_existing(f.dir, n.old_name, from) == 0 && ops.inspect_open(from, info) == 0 &&
         info.kind == kind::regular;
    std::string text;
    ok = ok && ops.read_all(from, text) == 0 && ops.write_all(to, text) == 0 && ops.sync(to) == 0;
    if (from >= 0) ops.close(from);
    if (to >= 0 && ops.close(to) != 0) ok = false;
    if (ok) problem = {};
    return ok;
}

}  // namespace

set_names names_of(const output_file& f, const std::string& token) {
    return {".talvor-" + f.leaf + "." + token + ".new", ".talvor-" + f.leaf + "." + token + ".old",
            directory_part(f.place)};
}

bool remove_regular(file_ops& ops, int dir, const std::string& name, const std::string& path,
                    file_problem& problem) {
    file_info info;
    int e = ops.inspect(dir, name, info);
    if (e == 0 && info.kind == kind::absent) return true;
    if (e == 0 && info.kind != kind::regular) {
        problem = {"remove", path, 0, "not a regular file"};
        return false;
    }
    if (e == 0) e = ops.remove(dir, name);
    if (e == 0 || e == ENOENT) return true;
    problem = {"remove", path, e, {}};
    return false;
}

// Puts the earlier file back in the place of a file of the set, whatever step its
// replacement had reached; the temporary goes. False (with the problem) when the
// earlier file could not be put back: its name is never written through.
bool put_back(file_ops& ops, const output_file& f, const set_names& n, bool existed, file_problem& problem) {
    file_info kept, fresh;
    if (!look_at(ops, f.dir, n.old_name, n.dir_path + n.old_name, kept, problem) ||
        !look_at(ops, f.dir, n.new_name, n.dir_path + n.new_name, fresh, problem))
        return false;
    const bool new_there = fresh.kind == kind::regular;
    if (existed) {
        if (kept.kind == kind::regular) {
            // The earlier file may still stand in its place, the kept name a second link of
            // it (the new file was never renamed there): then only the kept name goes.
            file_info standing;
            if (!look_at(ops, f.dir, f.leaf, f.place, standing, problem)) return false;
            if (!same_file(kept, standing)) {
                if (const int e = ops.rename(f.dir, n.old_name, f.leaf); e != 0 && !copy_back(ops, f, n, e, problem))
                    return false;
            }
            // A rename onto another link of the same file leaves the kept name: it goes too.
            if (!remove_regular(ops, f.dir, n.old_name, n.dir_path + n.old_name, problem)) return false;
        }
    } else if (!new_there && !remove_regular(ops, f.dir, f.leaf, f.place, problem)) {
        return false;  // the new file was placed where none was
    }
    return remove_regular(ops, f.dir, n.new_name, n.dir_path + n.new_name, problem);
}

bool finish_dead_run(file_ops& ops, const std::vector<output_file*>& files, const set_journal& dead,
                     const std::string& journal_path, std::vector<file_problem>& notes, file_problem& problem) {
    std::size_t matched = 0;
    for (const output_file* f : files) {
        if (f->stream) continue;
        const journal_entry* entry = find_entry(dead, place_digest(f->place));
        if (entry == nullptr) continue;
        ++matched;
        const set_names n = names_of(*f, dead.token);
        if (dead.phase == set_phase::writing) {
            if (!remove_regular(ops, f->dir, n.new_name, n.dir_path + n.new_name, problem)) return false;
        } else if (dead.phase == set_phase::placing) {
            file_info fresh;
            if (!look_at(ops, f->dir, n.new_name, n.dir_path + n.new_name, fresh, problem)) return false;
            // Only the temporary the dead run made is put in place: by the identity its
            // journal kept, or (a journal without it) one that passes a lock file's test of
            // whose it is. Anything else under its name is left, and said so.
            const bool made = entry->made_known ? fresh.kind == kind::regular && fresh.links == 1 &&
                                                      fresh.device == entry->made_device &&
                                                      fresh.inode == entry->made_inode
                                                : fresh.kind == kind::regular && fresh.links == 1 &&
                                                      users_or_roots(fresh.owner, ops.user());
            if (fresh.kind != kind::absent && !made)
                notes.push_back({"recover", n.dir_path + n.new_name, 0,
                                 "not the temporary the unfinished run made (uid " + std::to_string(fresh.owner) +
                                     "'s); it was left"});
            if (made) {
                if (const int e = ops.rename(f->dir, n.new_name, f->leaf)) {
                    problem = {"recover", f->place, e, {}};
                    return false;
                }
            }
            if (!remove_regular(ops, f->dir, n.old_name, n.dir_path + n.old_name, problem)) return false;
        } else if (!put_back(ops, *f, n, entry->existed, problem)) {
            return false;
        }
    }
    if (matched < dead.files.size())
        notes.push_back({"finish", journal_path, 0,
                         "it records an unfinished earlier run on files that this run does not write; "
                         "their temporaries are left"});
    return true;
}


}  // namespace talvor
