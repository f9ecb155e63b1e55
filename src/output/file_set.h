// Output files replaced as one set: after a successful replace every file of the set is
// new; after a failed one every earlier file is as it was and nothing of it is lost.
//
// - Each file of the set is locked (flock on ".<name>.talvor-lock" beside it, made 0600
//   and never given to anyone), in the set's order, so that runs whose sets share a file
//   take turns; a run waits a few seconds for another's lock.
// - The first lock file records what its holder is doing (set_journal.h). A run that
//   finds the journal of one that died finishes or undoes that work for the files of its
//   own set before it starts its own. A lock file is trusted only when it is a regular
//   file with one link, of the user's own or root's, that no one else may read or write;
//   another is removed where it may be (and said so), else the run fails with the reason.
// - Each file is put in place by a rename; the earlier file is first kept under
//   ".talvor-<name>.<token>.old" (a hard link, or a rename where links are not
//   supported) until the whole set is in place. The token is new in every run, so no
//   one can plant a temporary's name beforehand.
// - Where no temporary can be made beside an existing, writable file (a directory the
//   user may not write), that file is rewritten in place, its earlier contents kept in
//   memory to be put back if a write fails. Only that case is not atomic.
// - A finished run leaves only the outputs: its temporaries and lock files go. Only
//   what a failure could not undo stays, with the journal the next run acts on.
// - No output may be one of the files the set is told to keep off (the log).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/held_signals.h"
#include "output/output_file.h"
#include "output/set_journal.h"
#include "output/set_locks.h"
#include "system/file_ops.h"

namespace talvor {

// What made a set fail to open or to be written.
struct file_failure {
    enum class kind { none, cannot_open, cannot_write };
    // What became of the earlier files.
    enum class outcome {
        kept,         // every earlier file is as it was
        next_run,     // some could not be put back: the next run puts them back
        written,      // the files are in place: only a stream failed after them
    };
    kind what = kind::none;
    std::string name;      // the file as the user named it (the message names it)
    file_problem problem;  // the step that failed
    outcome earlier = outcome::kept;

    explicit operator bool() const { return what != kind::none; }
};

// A file no output may be, and how its messages name it.
struct kept_off_file {
    file_info identity;
    std::string name;
};

struct file_set {
    file_ops* ops = &system_files();
    std::vector<output_file*> files;  // in the order they are locked, flushed and put in place
    std::vector<kept_off_file> kept_off;
    std::vector<set_lock> locks;
    int journal_lock = -1;   // the index of the lock that holds the journal, or -1: none is kept
    set_journal journal;
    // Steps that failed without failing the set (a kept earlier file that could not be
    // removed, a lock file of someone else's that was removed); the caller reports them.
    std::vector<file_problem> problems;
    // While the set is open, the signals that end the program (interrupt, quit,
    // terminate, hang-up) wait, so that none can leave a temporary behind; they are
    // delivered once the files are in place or given up.
    held_signals signals;

    file_set() = default;
    file_set(const file_set&) = delete;
    file_set& operator=(const file_set&) = delete;
    ~file_set();
};

// Adds `file` to the set as `name`: where it goes is found and checked, nothing on disk
// changes. With `streams`, a name that stands for a stream (output_place.h) is written
// as one, after the files are in place. On failure the whole set is given up.
file_failure add_to_set(file_set& set, output_file& file, std::string_view name, bool streams = false);
// The same for a file whose place (`dir`, `leaf`, `place`) is already found.
file_failure join_set(file_set& set, output_file& file);

// Takes the locks, finishes whatever a dead run left, and makes the temporaries. On
// failure nothing on disk has changed (apart from finishing a dead run's work) and the
// whole set is given up.
file_failure open_file_set(file_set& set);

// Writes every file of the opened set and puts them all in place of the earlier ones, or
// none. The set is done with afterwards, whatever the outcome.
file_failure replace_file_set(file_set& set);

// Gives the set up: temporaries and lock files removed. Safe to call more than once.
void discard_file_set(file_set& set);

}  // namespace talvor
