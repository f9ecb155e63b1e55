/*
 * Recognises a log's text by comparing digests of its beginning with those of the sources stored,
 * and writes the rows that record a run. classify_text narrows the sources by the digest of their
 * head, then compares everything they took. When recording, begin_run_record yields the id that
 * record_range and record_untaken put in their rows, and finish_run_record adds those rows up, so
 * it comes last. No transaction is begun here, so undoing a half-written record is up to the
 * caller.
 */
#include "history/store_sources.h"

#include <vector>

namespace talvor {

namespace {

// Keeps the raw bytes, zeros included, so that digests can be bound as blobs and compared with ==.
std::string blob_of(const text_digest& d) { return std::string(reinterpret_cast<const char*>(d.data()), d.size()); }

std::string read_failed(sqlite3* db) { return "cannot read its sources: " + sqlite_message(db); }

}  // namespace

// Candidates are tried by head size, longest first, then by id, and the first that matches in full
// ends the search. With no candidate at all, `out` stays new_text.
std::string classify_text(sqlite3* db, const text_look& text, text_class& out) {
    out = text_class{};
    // The head sizes the sources have: 4 KB, or all of a shorter text.
    std::vector<std::int64_t> sizes;
    {
        statement q(db, "SELECT DISTINCT head_size FROM source WHERE head_size <= ?1 ORDER BY head_size DESC");
        // Sizes above the text's length are left out, since the text has no such head to digest.
        // With sources of 700 and 9000 bytes stored, a text of 5000 bytes is tried at 4096 and at
        // 700.
        q.bind(1, text.length);
        while (q.step() == SQLITE_ROW) sizes.push_back(q.integer(0));
        if (q.failed != SQLITE_OK) return read_failed(db);
    }
    std::vector<source_row> candidates;
    std::vector<std::string> prefixes;
    statement find(db,
                   "SELECT s.id, s.taken, s.lines, s.name, s.open_call, s.prefix_digest, "
                   "date(r.started) FROM source s JOIN run r ON r.id = s.last_run "
                   "WHERE s.head_size = ?1 AND s.head_digest = ?2 ORDER BY s.id");
    for (const std::int64_t size : sizes) {
        text_digest head{};
        if (!text.digest_of_first(size, head)) return "cannot read it";
        const std::string h = blob_of(head);
        find.bind(1, size).bind_blob(2, h.data(), h.size());
        while (find.step() == SQLITE_ROW) {
            candidates.push_back({find.integer(0), find.integer(1), find.integer(2), find.text(3), find.text(6),
                                  std::string(find.blob(4))});
            // Kept at the same index as its candidate; the loop below relies on the two vectors
            // running in step.
            prefixes.emplace_back(find.blob(5));
        }
        if (find.failed != SQLITE_OK) return read_failed(db);
        // SQLite does not accept new bindings on a statement still in progress, so it is reset
        // before the next size.
        find.reset();
    }
    // The first source the text is, continues or was: else the first it begins as.
    bool refused = false;
    text_class first_refusal;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const source_row& c = candidates[k];
        text_digest prefix{};
        // For a source that took 9000 bytes, a text of 9000 or 12000 is compared over its first
        // 9000, giving unchanged or grown when they match. One of 7000 goes to the other branch.
        if (text.length >= c.taken) {
            if (!text.digest_of_first(c.taken, prefix)) return "cannot read it";
            if (blob_of(prefix) == prefixes[k]) {
                out = {text.length == c.taken ? text_kind::unchanged : text_kind::grown, c};
                return {};
            }
            // Held back rather than returned, because a later candidate with the same head may
            // still match in full.
            if (!refused) first_refusal = {text_kind::changed, c};
        } else {
            // Shorter: a text some run took of it, or a source that shrank.
            if (!text.digest_of_first(text.length, prefix)) return "cannot read it";
            const std::string p = blob_of(prefix);
            // Each range keeps the digest of the text up to its end. If a source was taken as
            // 0-7000 and 7000-9000, its first 7000 bytes are found again here, while its first
            // 8000 match no range and count as shrunk.
            statement was(db, "SELECT 1 FROM source_range WHERE source = ?1 AND end = ?2 AND prefix_digest = ?3");
            was.bind(1, c.id).bind(2, text.length).bind_blob(3, p.data(), p.size());
            if (was.step() == SQLITE_ROW) {
                out = {text_kind::already_stored, c};
                return {};
            }
            if (was.failed != SQLITE_OK) return read_failed(db);
            if (!refused) first_refusal = {text_kind::shrank, c};
        }
        refused = true;
    }
    if (refused) out = first_refusal;
    return {};
}

std::string begin_run_record(sqlite3* db, const std::string& started, const char* kind, const std::string& version,
                             std::int64_t& run) {
    statement q(db, "INSERT INTO run (started, kind, version) VALUES (?1, ?2, ?3)");
    if (!q.bind(1, started).bind(2, std::string_view(kind)).bind(3, version).run())
        return "cannot record the run: " + sqlite_message(db);
    // Read straight after the insert, since another insert on this connection would change it.
    run = sqlite3_last_insert_rowid(db);
    return {};
}

// Writes the source, its new range and the run's row about it, in that order, because the later
// two need the source's id. For a new source that id is also left in r.source for the caller.
std::string record_range(sqlite3* db, std::int64_t run, taken_range& r) {
    const std::string head = blob_of(r.head), prefix = blob_of(r.prefix);
    // A text taken up to byte 700 has a head of 700, one taken up to 9000 a head of 4096. The
    // update below therefore lets a short source's head grow with it.
    const std::int64_t head_size = std::min(r.to, head_bytes);
    if (r.source == 0) {
        statement q(db,
                    "INSERT INTO source (head_size, head_digest, taken, lines, prefix_digest, name, first_run, "
                    "last_run, open_call) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8)");
        q.bind(1, head_size).bind_blob(2, head.data(), head.size()).bind(3, r.to).bind(4, r.lines);
        q.bind_blob(5, prefix.data(), prefix.size()).bind(6, r.name).bind(7, run);
        q.bind_blob(8, r.open_call.data(), r.open_call.size());
        if (!q.run()) return "cannot record a source: " + sqlite_message(db);
        r.source = sqlite3_last_insert_rowid(db);
    } else {
        // lines is added to because r.lines counts this range alone, while taken is replaced
        // because r.to is measured from the start of the text.
        statement q(db,
                    "UPDATE source SET head_size = ?2, head_digest = ?3, taken = ?4, lines = lines + ?5, "
                    "prefix_digest = ?6, name = ?7, last_run = ?8, open_call = ?9 WHERE id = ?1");
        q.bind(1, r.source).bind(2, head_size).bind_blob(3, head.data(), head.size()).bind(4, r.to).bind(5, r.lines);
        q.bind_blob(6, prefix.data(), prefix.size()).bind(7, r.name).bind(8, run);
        q.bind_blob(9, r.open_call.data(), r.open_call.size());
        if (!q.run()) return "cannot record a source: " + sqlite_message(db);
    }
    // No columns are named, so the values must stay in the table's own order; the same holds for
    // run_source below.
    statement range(db, "INSERT INTO source_range VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    range.bind(1, r.source).bind(2, r.from).bind(3, r.to).bind(4, r.lines).bind(5, static_cast<std::int64_t>(r.calls));
    range.bind_blob(6, prefix.data(), prefix.size()).bind(7, run);
    if (!range.run()) return "cannot record a range: " + sqlite_message(db);
    statement seen(db, "INSERT INTO run_source VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    // Told by r.from, as r.source is set by now even for a new source.
    seen.bind(1, run).bind(2, r.name).bind(3, std::string_view(r.from == 0 ? "new" : "grown")).bind(4, r.source);
    seen.bind(5, r.from).bind(6, r.to).bind(7, r.lines).bind(8, static_cast<std::int64_t>(r.calls)).bind(9, r.left);
    if (!seen.run()) return "cannot record the run's source: " + sqlite_message(db);
    return {};
}

std::string record_untaken(sqlite3* db, std::int64_t run, const std::string& name, const char* outcome,
                           std::int64_t source, std::int64_t left) {
    statement seen(db, "INSERT INTO run_source (run, name, outcome, source, left_bytes) VALUES (?1, ?2, ?3, ?4, ?5)");
    seen.bind(1, run).bind(2, name).bind(3, std::string_view(outcome)).bind(5, left);
    // 0 means that no source is known, and it is stored as null rather than as an id.
    if (source != 0)
        seen.bind(4, source);
    else
        seen.bind_null(4);
    if (!seen.run()) return "cannot record the run's source: " + sqlite_message(db);
    return {};
}

// Adds up the run's run_source rows, so one written afterwards would be missed. Ranges 0-700 and
// 700-900 give 700 + 200 = 900 bytes, and a run without rows gets 0 instead of null.
std::string finish_run_record(sqlite3* db, std::int64_t run) {
    statement q(db,
                "UPDATE run SET calls = (SELECT coalesce(sum(calls), 0) FROM run_source WHERE run = ?1), "
                "bytes = (SELECT coalesce(sum(end - start), 0) FROM run_source WHERE run = ?1), "
                "lines = (SELECT coalesce(sum(lines), 0) FROM run_source WHERE run = ?1) WHERE id = ?1");
    if (!q.bind(1, run).run()) return "cannot record the run: " + sqlite_message(db);
    return {};
}

}  // namespace talvor
