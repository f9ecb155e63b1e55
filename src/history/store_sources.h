// The texts a store has taken (its sources), how a log is told among them by its text
// alone, and the run records. A source is the bytes taken from a log's text, up to its
// last line end; it is known by a digest of its first 4 KB (for look-up) and of all the
// bytes taken, never by a file's name, inode or time stamps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "history/day_facts.h"
#include "history/sql.h"
#include "history/text_digest.h"

namespace talvor {

inline constexpr std::int64_t head_bytes = 4096;

// What is known of a log's text before any of it is counted: how many bytes reach its
// last line end, and the digest of its first n bytes for any n up to that.
struct text_look {
    std::int64_t length = 0;
    std::function<bool(std::int64_t n, text_digest& digest)> digest_of_first;  // false: it could not be read
};

struct source_row {
    std::int64_t id = 0;
    std::int64_t taken = 0;
    std::int64_t lines = 0;
    std::string name;
    std::string taken_on;   // the day of the run that took from it last, YYYY-MM-DD
    std::string open_call;  // save_open_call's bytes
};

enum class text_kind {
    new_text,        // no source begins as it does: all of it is taken
    unchanged,       // a source's text exactly: nothing to add
    grown,           // a source's text and more: what follows is taken
    already_stored,  // the text of a source as an earlier run took it: nothing to add
    shrank,          // shorter than the source that begins as it does, and not as a run took it
    changed,         // begins as a source does, but its first `taken` bytes differ
};

struct text_class {
    text_kind kind = text_kind::new_text;
    source_row source;  // the source it begins as, unless new_text
};

// Classifies a text against the store's sources; the reason when the store or the text
// could not be read.
std::string classify_text(sqlite3* db, const text_look& text, text_class& out);

// A run record: when, what it was, the program's version.
std::string begin_run_record(sqlite3* db, const std::string& started, const char* kind, const std::string& version,
                             std::int64_t& run);

// What a run took of one text: the bytes [from, to) of `source` (0: a new source), with
// its digests, lines and calls settled, and the call left open at `to`.
struct taken_range {
    std::int64_t source = 0;
    std::string name;
    std::int64_t from = 0, to = 0;
    std::int64_t lines = 0;
    std::uint64_t calls = 0;
    text_digest head{}, prefix{};  // of the first min(to, head_bytes) bytes, and of all `to`
    std::string open_call;
    std::int64_t left = 0;  // bytes after `to`: a line not yet whole, left for the next run
};
std::string record_range(sqlite3* db, std::int64_t run, taken_range& range);

// A text the run looked at and took nothing of (unchanged, already in the store).
std::string record_untaken(sqlite3* db, std::int64_t run, const std::string& name, const char* outcome,
                           std::int64_t source, std::int64_t left);

// The run's totals, set once its texts are taken.
std::string finish_run_record(sqlite3* db, std::int64_t run);

}  // namespace talvor
