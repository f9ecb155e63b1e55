// The lock of one file of an output set: ".<name>.talvor-lock" beside it, made 0600 by
// the run that finds none and removed by the run that holds it when it is done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output/output_file.h"
#include "system/file_ops.h"

namespace talvor {

// The lock of one file of a set.
struct set_lock {
    int dir = -1;
    std::string name;        // ".<name>.talvor-lock" in `dir`; empty when the target itself is locked
    std::string path;        // for messages
    int fd = -1;
    file_info identity = {};  // of the lock file
    // Another user's lock file that holds the journal of that user's unfinished run: it
    // is locked as it is, for reading, and left as it is for that user's next run.
    bool foreign = false;
};

// How long a run waits for another run's locks on the same files (the reason given when
// it waited in vain says so).
inline constexpr int lock_wait_ms = 5000;

// A lock file a run may use and whose record it may act on: a regular file with one
// link, the user's own or root's, that no one else may read or write.
bool trusted_lock_file(const file_info& info, uid_t user);

// Takes the lock of `file`, waiting for another run's until `deadline` (ops.now_ms()).
// Where no lock file can be made (a directory the user may not write), the earlier file
// itself is locked, or nothing when there is none. An untrusted lock file that a run
// holds (or may hold: this user cannot open it) is waited for until `deadline`, like a
// trusted one, then removed where it may be (a note says so), else it fails the lock,
// naming its owner. Root's lock file that a user may not open is waited for the same
// way. False, with the problem, when no lock could be taken.
bool take_set_lock(file_ops& ops, const output_file& file, std::int64_t deadline, set_lock& lock,
                   std::vector<file_problem>& notes, file_problem& problem);

// Gives the lock up; its lock file is removed unless `keep_file` (it holds a journal the
// next run needs). A lock file that cannot be removed is noted, and emptied so that
// nothing in it is acted on.
void drop_set_lock(file_ops& ops, set_lock& lock, bool keep_file, std::vector<file_problem>& notes);

}  // namespace talvor
