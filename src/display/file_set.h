// Output files replaced as one set: after a successful replace every file of the set is
// new; after a failed one every earlier file is as it was and nothing of it is lost.
//
// - A lock (flock on ".<first file>.talvor-lock" beside the first file) serialises the
//   file phase of runs on one set; a second run waits for it a few seconds.
// - The lock file also records what its holder is doing (a journal: the files of the
//   set, and whether it is writing temporaries, putting them in place or taking them
//   back). A run that finds the record of a run that died finishes or undoes that work
//   before it starts its own.
// - Each file is put in place by a rename; the earlier file is first kept under
//   ".talvor-<name>.old" (a hard link, or a rename where links are not supported) until
//   the whole set is in place.
// - Where no temporary can be made beside an existing, writable file (a directory the
//   user may not write), that file is rewritten in place, its earlier contents kept in
//   memory to be put back if a write fails. Only that case is not atomic.
#pragma once

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "display/output_file.h"

namespace talvor {

// One call that failed: what it did, on which path, and the error.
struct file_problem {
    std::string action;         // "open", "write", "lock", "remove", "put back", "recover"
    std::string path;
    int error = 0;              // errno of the call that failed
    const char* why = nullptr;  // the reason when no call failed ("not a regular file")
};

// What made a set fail to open or to be written.
struct file_failure {
    enum class kind { none, cannot_open, cannot_write };
    kind what = kind::none;
    std::string name;      // the file as the user named it (the message names it)
    file_problem problem;  // the call that failed

    explicit operator bool() const { return what != kind::none; }
};

struct file_set {
    std::vector<output_file*> files;  // in the order they are flushed and put in place
    int lock_fd = -1;
    std::string lock_path;
    bool journal = false;  // the lock file can be written: it records the work in progress
    // Calls that failed without failing the set (a kept earlier file that could not be
    // removed); the caller reports them.
    std::vector<file_problem> problems;
    // While the set is open, the signals that end the program (interrupt, quit,
    // terminate, hang-up) wait, so that none can leave a temporary behind; they are
    // delivered once the files are in place or given up.
    sigset_t signals_before{};
    bool signals_held = false;

    file_set() = default;
    file_set(const file_set&) = delete;
    file_set& operator=(const file_set&) = delete;
    ~file_set();
};

// How long a run waits for another run's lock on the same files (the reason given when
// it waited in vain says so).
inline constexpr int lock_wait_ms = 5000;

// Adds `file` to the set as `name` and prepares it for writing. The first file takes the
// lock and finishes whatever a dead run left. On failure nothing on disk has changed
// (apart from finishing a dead run's work) and the whole set is given up.
file_failure open_in_set(file_set& set, output_file& file, std::string_view name);

// Writes every file of the set and puts them all in place of the earlier ones, or none.
// The set is done with afterwards, whatever the outcome.
file_failure replace_file_set(file_set& set);

// Gives the set up: temporaries removed, the lock released. Safe to call more than once.
void discard_file_set(file_set& set);

}  // namespace talvor
