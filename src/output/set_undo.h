// Taking a file of an output set back to its earlier state, and finishing or undoing
// what a run that died recorded, acting only on names derived from the file itself:
// the file and its temporaries in its own directory, never a link followed.
#pragma once

#include <string>
#include <vector>

#include "output/output_file.h"
#include "output/set_journal.h"
#include "system/file_ops.h"

namespace talvor {

// The names a file of the set goes by while a run with `token` replaces it.
struct set_names {
    std::string new_name, old_name;  // in the file's directory
    std::string dir_path;            // that directory, for messages
};

set_names names_of(const output_file& f, const std::string& token);

// Removes `name` from `dir` when it is there as a regular file; false (with the problem)
// when it could not be looked at or removed, or is something else.
bool remove_regular(file_ops& ops, int dir, const std::string& name, const std::string& path,
                    file_problem& problem);

// Puts the earlier file back in the place of `f`, whatever step its replacement had
// reached; the temporary goes. False (with the problem) when the earlier file could not
// be put back.
bool put_back(file_ops& ops, const output_file& f, const set_names& n, bool existed, file_problem& problem);

// Finishes what the dead run recorded in `dead` for those of `files` that it names:
// temporaries still being written are removed; a set that was being put in place is put
// in place (every temporary was complete before the first was placed); a set that was
// being taken back is taken back. Files it names that are not among `files` are left,
// with a note on `journal_path`.
bool finish_dead_run(file_ops& ops, const std::vector<output_file*>& files, const set_journal& dead,
                     const std::string& journal_path, std::vector<file_problem>& notes, file_problem& problem);

}  // namespace talvor
