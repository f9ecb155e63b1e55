#include "driver/report_lines.h"

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "driver/side_by_side.h"

namespace talvor {

// The threads' shares: share t of the rows by name of each chunk merged, for thread t to
// add to its own series (they add in any order), and the buffers of the shares added.
struct report_threads {
    std::mutex mutex;
    std::vector<std::deque<deferred_name_rows>> merged_names;
    std::vector<deferred_name_rows> free_names;
    std::vector<report_series> added;  // by thread: the names of its share
    names_taken taken;

    explicit report_threads(std::size_t shares) : merged_names(shares), added(shares) {}

    // Thread t adds the share handed to it of each chunk merged so far, one chunk's at a
    // time, outside the lock; the buffers go back for the chunks still to count.
    void add_merged_names(std::size_t t) {
        deferred_name_rows share;
        for (bool added_one = false;; added_one = true) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (added_one) free_names.push_back(std::move(share));
                if (merged_names[t].empty()) return;
                share = std::move(merged_names[t].front());
                merged_names[t].pop_front();
            }
            add_deferred_rows(added[t], share, &taken);
        }
    }
};

namespace {

// The threads' tables, which hold no name twice, and the rest of the series, added up
// into the first.
void add_thread_series(std::vector<report_series>& added) {
    std::size_t callers = 0, files = 0;
    for (const report_series& s : added) {
        callers += s.callers.size();
        files += s.files.size();
    }
    added[0].callers.reserve(callers);
    added[0].files.reserve(files);
    for (std::size_t t = 1; t < added.size(); ++t) add_report_series(added[0], std::move(added[t]));
}

}  // namespace

report_lines::report_lines(const scan_places& p) : report(p.report), stats(p.stats), open(p.report) {}
report_lines::~report_lines() = default;

void report_lines::drop(report_part& part) { drop_open_call(part); }
void report_lines::skip(report_part& part) { skip_call(part); }

// A part of its own, added to the report at the end. A call the threads left open is in
// the report until the read loop's first line settles it.
void report_lines::read_begin(std::int64_t position, const call_filter* filter) {
    earlier_class = stats.speed_class;
    read_part = report_part{};
    read_part.base = position;        // after the chunks the threads counted, if any
    read_part.names.resize(1);        // its rows by name added a batch of calls at a time
    read_part.names_kept_for = 1024;
    open = filter != nullptr && filter->current != call_filter::call::none_yet ? report : &read_part;
    if (open == report) drop(read_part);  // the part begins with a call: nothing before it
}

void report_lines::read_end() {
    add_report_part(*report, earlier_class, std::move(read_part));
    open = report;
}

void report_lines::thread::between_chunks() {
    report_threads& shared = *lines.threads;
    shared.add_merged_names(index);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    while (spare.size() < shared.added.size() && !shared.free_names.empty()) {
        spare.push_back(std::move(shared.free_names.back()));
        shared.free_names.pop_back();
    }
}

void report_lines::part::begin(thread& t, const chunk_begin& b) {
    report = report_part{};
    report.base = b.from;
    std::swap(report.names, t.spare);
    report.names.resize(t.lines.threads->added.size());
    for (deferred_name_rows& share : report.names) share.clear();
}

void report_lines::threads_begin(std::size_t count) { threads = std::make_unique<report_threads>(count); }

void report_lines::merge(part& p, const chunk_merge& m) {
    std::vector<deferred_name_rows> chunk_names;
    add_report_part(*report, m.earlier.speed_class, std::move(p.report), &chunk_names);
    if (chunk_names.empty()) return;
    const std::lock_guard<std::mutex> lock(threads->mutex);
    for (std::size_t t = 0; t < chunk_names.size(); ++t) threads->merged_names[t].push_back(std::move(chunk_names[t]));
}

// What is left, each thread's at once, and what each thread added up.
void report_lines::threads_end() {
    std::vector<std::function<void()>> rest;
    for (std::size_t t = 0; t < threads->added.size(); ++t)
        if (!threads->merged_names[t].empty()) rest.emplace_back([this, t] { threads->add_merged_names(t); });
    run_side_by_side(rest);
    add_thread_series(threads->added);
    add_report_series(threads->added[0], std::move(report->series));
    replace_report_series(*report, std::move(threads->added[0]));
    threads.reset();
}

}  // namespace talvor
