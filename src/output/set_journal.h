// The journal a run keeps, in the lock file of its set's first file, of what it is doing
// to the set, so that a run that finds the journal of one that died can finish or undo
// that work. It names no file: each file of the set stands as a digest of its full
// place, and a later run acts only on the files of its own set whose digests it finds.
//
//   talvor set journal 2
//   token k3f9x2ab          the temporaries' names: .talvor-<name>.<token>.new / .old
//   phase writing           writing | placing | undoing
//   file 1f0c6a7be2d94c15 existed 2049:1311742
//   file 93ab00c4d1e2f3a0 new 2049:1311745    the temporary's device and inode, once made
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvor {

enum class set_phase {
    writing,  // temporaries being written: they are removed
    placing,  // every temporary complete, being put in place: the placing is finished
    undoing,  // being taken back: the earlier files are put back
};

struct journal_entry {
    std::uint64_t digest = 0;  // place_digest of the file's full place
    bool existed = false;      // an earlier file stood in its place
    // The temporary the run made for it (its device and inode), when it was made: a
    // later run puts in place only that file.
    bool made_known = false;
    std::uint64_t made_device = 0, made_inode = 0;
};

struct set_journal {
    std::string token;  // eight characters of [a-z0-9]
    set_phase phase = set_phase::writing;
    std::vector<journal_entry> files;
};

std::uint64_t place_digest(std::string_view place);

std::string format_journal(const set_journal& journal);
// The journal in `text`, or nothing when it is not one that this program writes.
std::optional<set_journal> parse_journal(std::string_view text);

// Where a journal's entry for `digest` is; nullptr when there is none.
const journal_entry* find_entry(const set_journal& journal, std::uint64_t digest);

}  // namespace talvor
