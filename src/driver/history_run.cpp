/*
 * Takes logs into an SQLite history and reads the report's figures back from it. begin_history
 * opens the store and starts a run; for each log, classify_history_log compares the text with what
 * the store knows, and take_history_log then adds only what is new. Nothing is kept until
 * commit_history, and history_series is meant to follow it. The history_run object carries the
 * store, the record number and the classified log between these calls. Failures are thrown as
 * fatal_exit, which history_only turns into an exit status.
 */
#include "driver/history_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <ctime>
#include <functional>
#include <utility>

#include "analysis/report_parts.h"
#include "driver/history_text.h"
#include "driver/side_by_side.h"
#include "driver/usage.h"
#include "driver/utc_now.h"
#include "history/schema.h"
#include "history/store_facts.h"
#include "history/store_file.h"
#include "history/store_sources.h"
#include "record/quoting.h"
#include "system/threads.h"

namespace talvor {

struct history_run {
    history_store store;
    std::int64_t record = 0;  // the run's record
    // The log classified, to be taken.
    history_text text;
    // Set by classify_history_log; its source part describes the stored text that the log was
    // matched with.
    text_class kind;
    std::string name;
    // True between a successful classification and the take that uses it up.
    bool classified = false;
    int threads = 1;  // that count the facts
    // Runs on every way out, thrown failures included. The body comes before the members are
    // destroyed, so the store's connection still exists for the rollback.
    ~history_run() {
        close_history_text(text);
        roll_back_store_run(store);
    }
};

void history_run_deleter::operator()(history_run* run) const { delete run; }

bool history_built() { return true; }

namespace {

[[noreturn]] void store_failed(const history_run& run, std::string why) {
    throw fatal_exit{exit_failure,
                     {.action = "cannot use the history", .path = run.store.shown, .why = std::move(why)}};
}

// The function inside keeps a reference to `text`, so the result must not outlive it.
text_look look_of(history_text& text) {
    return {text.length, [&text](std::int64_t n, text_digest& d) { return digest_of_first(text, n, d); }};
}

}  // namespace

history_handle begin_history(const options& opts, const char* kind) {
    history_handle run(new history_run);
    run->store.shown = opts.history;
    store_options how;
    how.wal = opts.history_wal;
    // Seconds to milliseconds: 5 becomes 5000.
    how.busy_ms = opts.history_wait * 1000;
    how.user = static_cast<std::uint32_t>(::geteuid());
    // A thread count of 0 or less means one per available core.
    run->threads = opts.threads > 0 ? opts.threads : available_cores();
    if (std::string why = open_store(run->store, opts.history, how); !why.empty()) store_failed(*run, why);
    if (std::string why = begin_store_run(run->store); !why.empty()) store_failed(*run, why);
    // The record is begun inside the store's run, and its number lands in run->record, which the
    // later steps pass on to tie each log to this run.
    if (std::string why = begin_run_record(run->store.db.get(), utc_now(), kind, program_version(), run->record);
        !why.empty())
        store_failed(*run, why);
    return run;
}

void classify_history_log(history_run& run, int log_fd, const std::string& name, bool accept,
                          std::vector<failure_reason>& notes) {
    // Lets go of the previous log's text, so that one run can go through several logs.
    close_history_text(run.text);
    run.name = name;
    if (std::string why = open_history_text(log_fd, run.text); !why.empty())
        throw fatal_exit{exit_failure, {.action = "cannot read", .path = name, .why = why}};
    run.text.threads = run.threads;
    if (std::string why = classify_text(run.store.db.get(), look_of(run.text), run.kind); !why.empty())
        throw fatal_exit{exit_failure, {.action = "cannot read", .path = name, .why = why}};
    const text_kind k = run.kind.kind;
    // In both cases the stored counts no longer match the start of this text, so adding to them
    // would mix two texts. Without `accept` the run ends here, before anything of this log is
    // stored.
    if (k == text_kind::shrank || k == text_kind::changed) {
        if (!accept)
            throw fatal_exit{
                exit_failure,
                {.action =
                     quoted_name(name) + " is not the text the history took on " + run.kind.source.taken_on + ": " +
                     (k == text_kind::shrank ? std::string("it shrank")
                                             : "its first " + std::to_string(run.kind.source.taken) + " bytes differ"),
                 .outcome = "see --history-accept"}};
        notes.push_back({.action = "taking " + quoted_name(name) + " as a new text (--history-accept): it " +
                                   (k == text_kind::shrank ? "shrank" : "changed") + " since the history took it on " +
                                   run.kind.source.taken_on});
        // Done after the note, which still needs the old taken_on. With the kind replaced,
        // take_history_log treats the log as new instead of going on from the old source.
        run.kind = {text_kind::new_text, {}};
    }
    run.classified = true;
}

void take_history_log(history_run& run, std::vector<failure_reason>& notes) {
    if (!run.classified) return;
    // Cleared at once, so that a second call without a new classification does nothing.
    run.classified = false;
    sqlite3* db = run.store.db.get();
    const text_kind k = run.kind.kind;
    if (k == text_kind::unchanged || k == text_kind::already_stored) {
        // An unchanged log under its old name is passed over without a note; the user hears of it
        // only when the text is known under another name or was already stored.
        if (k == text_kind::already_stored || run.kind.source.name != run.name)
            notes.push_back({.action = quoted_name(run.name) + " is already in the history (taken on " +
                                       run.kind.source.taken_on + "): skipped"});
        // Even a skipped log leaves an entry in the run's record, with the bytes after its last
        // whole line as the final argument.
        if (std::string why =
                record_untaken(db, run.record, run.name, k == text_kind::unchanged ? "unchanged" : "already stored",
                               run.kind.source.id, run.text.size - run.text.length);
            !why.empty())
            store_failed(run, why);
        return;
    }
    if (run.text.length == 0) {  // no whole line yet: nothing to take
        if (std::string why = record_untaken(db, run.record, run.name, "empty", 0, run.text.size); !why.empty())
            store_failed(run, why);
        return;
    }
    span_facts span;
    taken_range range;
    range.name = run.name;
    // Only the added part is counted. If the source was taken up to byte 600 and the log now has
    // 1000 bytes, of which 980 are whole lines, the range is 600 to 980 and 20 bytes are left for
    // a later run.
    if (k == text_kind::grown) {
        range.source = run.kind.source.id;
        range.from = run.kind.source.taken;
        // The last take may have ended in the middle of a call. Its saved state is loaded here so
        // that the new lines continue that call, and line by line the count goes on as if the log
        // had been read in one go.
        if (!load_open_call(run.kind.source.open_call, span.open))
            store_failed(run, "the call left open in its source " + std::to_string(range.source) + " cannot be read");
    } else {
        span.open.piece.open = true;  // a new text: the lines before its first call count
    }
    range.to = run.text.length;
    range.left = run.text.size - run.text.length;
    if (std::string why = count_span_facts(run.text, range.from, range.to, run.threads, span); !why.empty())
        throw fatal_exit{exit_failure, {.action = "cannot read", .path = run.name, .why = why}};
    range.lines = span.lines;
    range.calls = span.facts.calls;
    // Saved for the next take of this source, which loads it in the grown case above.
    range.open_call = save_open_call(span.open);
    // The whole prefix first: its blocks digested for the classification are kept.
    if (!digest_of_first(run.text, range.to, range.prefix) ||
        !digest_of_first(run.text, std::min(range.to, head_bytes), range.head))
        throw fatal_exit{exit_failure, {.action = "cannot read", .path = run.name, .error = errno}};
    // Facts and range belong together: a range recorded without its facts would make the next run
    // skip lines that were never counted. Both stay inside the run until commit_history.
    if (std::string why = add_facts(db, span.facts); !why.empty()) store_failed(run, why);
    if (std::string why = record_range(db, run.record, range); !why.empty()) store_failed(run, why);
}

// Without a window both bounds stay empty and the whole history is read; the period is then not
// set here.
report_series history_series(history_run& run, const date_window* window) {
    report_series series;
    sqlite3* db = run.store.db.get();
    std::optional<std::int64_t> since, until;
    if (window != nullptr) {
        since = window->since;
        until = window->until;
    }
    // The days in as many ranges as there are threads, each read on its own connection
    // (the run is committed: they see what it added), the ranges' series added up in order.
    std::vector<std::int64_t> days;
    if (std::string why = days_between(db, since, until, days); !why.empty()) store_failed(run, why);
    constexpr std::size_t least_days = 256;
    // The division rounds down, so 1000 days make 3 parts if at least 3 threads are allowed, and
    // fewer than 512 days are read in one go on the run's own connection.
    const std::size_t parts =
        std::clamp<std::size_t>(days.size() / least_days, 1, static_cast<std::size_t>(run.threads));
    if (parts == 1) {
        if (std::string why = read_facts(db, since, until, series, false); !why.empty()) store_failed(run, why);
    } else {
        std::vector<report_series> part(parts);
        std::vector<std::string> failed(parts);
        std::vector<std::function<void()>> jobs;
        // Each job writes only to its own part[k] and failed[k], so no lock is needed; k is
        // captured by value because the loop goes on changing it. For 1000 days in 3 parts the
        // indexes are 0 to 332, 333 to 665 and 666 to 999, with no gap or overlap.
        for (std::size_t k = 0; k < parts; ++k)
            jobs.emplace_back([&, k] {
                history_store reader;
                store_options how;
                how.read_only = true;
                how.busy_ms = run.store.busy_ms;
                how.user = static_cast<std::uint32_t>(::geteuid());
                failed[k] = open_store(reader, run.store.path, how);
                if (failed[k].empty())
                    failed[k] = read_facts(reader.db.get(), days[k * days.size() / parts],
                                           days[(k + 1) * days.size() / parts - 1], part[k], false);
            });
        run_side_by_side(jobs);
        // Jobs only note their reasons; the first one in range order is thrown here, on the
        // calling thread.
        for (const std::string& why : failed)
            if (!why.empty()) store_failed(run, why);
        series = std::move(part[0]);
        for (std::size_t k = 1; k < parts; ++k) add_report_series(series, std::move(part[k]));
    }
    // Done once for the whole series, after the parts are added up, and not once per part.
    if (std::string why = add_open_calls(db, since, until, series); !why.empty()) store_failed(run, why);
    if (window != nullptr) {
        // The window's days, clipped to those the store holds.
        statement q(db, "SELECT min(day), max(day) FROM day_counts WHERE day > ?1");
        q.bind(1, before_calls_key);
        // min and max over no rows still give one row, holding nulls, hence the null test.
        if (q.step() == SQLITE_ROW && !q.is_null(0)) {
            const auto first = static_cast<report_day>(q.integer(0)), last = static_cast<report_day>(q.integer(1));
            // With stored days 10 to 50, a window of 5 to 30 gives the period 10 to 30. A window
            // from 60 on gives 60 to 50, which is no period, so both ends are cleared.
            series.period_first = std::max<report_day>(window->since.value_or(first), first);
            series.period_last = std::min<report_day>(window->until.value_or(last), last);
            if (*series.period_first > *series.period_last) series.period_first = series.period_last = std::nullopt;
        }
    }
    return series;
}

void commit_history(history_run& run) {
    // The record is finished before the commit, so that its end is part of what is committed.
    if (std::string why = finish_run_record(run.store.db.get(), run.record); !why.empty()) store_failed(run, why);
    if (std::string why = commit_store_run(run.store); !why.empty()) store_failed(run, why);
}

// Either checks the store or imports the operands. The import commits once, after the last
// operand, so a failure on the third log also drops what was taken from the first two.
int history_only(const options& opts, failure_reason& reason, std::vector<failure_reason>& notes, std::string& out) {
    try {
        if (opts.check) {
            // No run is begun for a check, so it adds no record of its own to the history.
            history_run run;
            run.store.shown = opts.history;
            store_options how;
            how.busy_ms = opts.history_wait * 1000;
            // Read-write, though nothing is written: the library rolls back a journal a
            // killed run left, which a read-only connection could not.
            how.create = false;
            how.user = static_cast<std::uint32_t>(::geteuid());
            if (std::string why = open_store(run.store, opts.history, how); !why.empty()) store_failed(run, why);
            std::vector<std::string> problems;
            if (std::string why = check_store(run.store, problems); !why.empty()) store_failed(run, why);
            if (!problems.empty()) {
                std::string all;
                for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
                throw fatal_exit{exit_failure,
                                 {.action = "the history is not sound", .path = opts.history, .why = all}};
            }
            sqlite3* db = run.store.db.get();
            // The coalesce makes a history without rows report 0 calls, where sum alone would give
            // null.
            out += "talvor: the history " + quoted_name(opts.history) +
                   " is sound: " + std::to_string(query_number(db, "SELECT count(*) FROM source")) + " sources, " +
                   std::to_string(query_number(db, "SELECT count(*) FROM day_counts WHERE day > -2147483647")) +
                   " days, " + std::to_string(query_number(db, "SELECT coalesce(sum(calls), 0) FROM day_counts")) +
                   " calls\n";
            return exit_ok;
        }
        history_handle run = begin_history(opts, "import");
        for (const std::string& name : opts.operands) {
            // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer.
            const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) throw fatal_exit{exit_failure, {.action = "cannot open", .path = name, .error = errno}};
            struct closer {
                int fd;
                ~closer() { ::close(fd); }
            } closing{fd};
            classify_history_log(*run, fd, name, opts.history_accept, notes);
            take_history_log(*run, notes);
            // Closed before the descriptor, which `closing` shuts at the end of the loop body.
            close_history_text(run->text);
        }
        commit_history(*run);
        return exit_ok;
    } catch (fatal_exit& failure) {
        reason = std::move(failure.reason);
        return failure.status;
    }
}

}  // namespace talvor
