// The board's report's consumer of the scan (scan_sink.h): the report's series counted
// beside the record (analysis/report_parts.h), into a part of the read loop's own and
// of each chunk's, each added to the report in file order. With threads, the rows by
// name of the chunks merged are shared out among them (analysis/report_shares.h): each
// thread adds up its share between the chunks it counts.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/report_parts.h"
#include "driver/scan_sink.h"

namespace talvor {

struct report_threads;

struct report_lines : scan_consumer {
    static constexpr bool may_be_off = true;
    static constexpr bool reads_places = true;

    report_part* report;  // none: no report is made
    const call_stats& stats;
    // The read loop's part, and the one that holds the open call: the report itself until
    // the read loop's first call begins.
    report_part read_part;
    report_part* open;
    speed_class earlier_class = speed_class::none;  // where the read loop began
    std::unique_ptr<report_threads> threads;         // while threads count

    explicit report_lines(const scan_places& p);
    report_lines(const report_lines&) = delete;  // `open` points into it
    ~report_lines();
    bool on() const { return report != nullptr; }

    void read_begin(std::int64_t position, const call_filter* filter);
    TALVOR_INLINE void line(const counted_line& l) { report_line(read_part, l.stats, l.text, l.acted); }
    void call_ended(const call_end& e) {
        if (e.dropped) drop(*open);
        if (e.at_line) open = &read_part;
        if (e.next_left_out) skip(read_part);
    }
    void read_end();

    // A counting thread's buffers for its chunks' shares of names, given back once added up:
    // the next chunk keeps its names in them without growing them again.
    struct thread {
        report_lines& lines;
        std::size_t index;
        std::vector<deferred_name_rows> spare;
        explicit thread(const worker_of<report_lines>& w) : lines(w.consumer), index(w.thread) {}
        void between_chunks();
    };

    struct part : scan_consumer::part {
        report_part report;
        void begin(thread& t, const chunk_begin& b);
        TALVOR_INLINE void line(const counted_line& l) { report_line(report, l.stats, l.text, l.acted); }
        void call_ended(const call_end& e) {
            if (e.dropped) drop(report);
            if (e.next_left_out) skip(report);
        }
    };

    void threads_begin(std::size_t count);
    void merge(part& p, const chunk_merge& m);
    void threads_end();

    // The date window dropped the open call of `part`; a call began in `part` on a line
    // the window leaves out.
    static void drop(report_part& part);
    static void skip(report_part& part);
};

}  // namespace talvor
