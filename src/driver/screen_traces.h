// The screen's consumer of the scan (scan_sink.h): the traces the counted lines leave on
// the live screen (live_screen.h), noted line by line in the read loop; a chunk's
// painted on a console of the counting thread's own and merged over those before it
// (trace_merge.h).
#pragma once

#include "analysis/count_line.h"
#include "console/console.h"
#include "driver/scan_sink.h"
#include "screen/live_screen.h"
#include "screen/trace_merge.h"

namespace talvor {

struct screen_traces : scan_consumer {
    console& con;
    live_screen& live;
    const call_stats& stats;
    bool first = true;  // no line of the read loop counted yet

    explicit screen_traces(const scan_places& p) : con(p.con), live(p.live), stats(p.stats) {}

    void read_begin(std::int64_t, const call_filter*) { first = true; }
    TALVOR_INLINE void line(const counted_line& l) {
        if (leaves_traces(l.acted) || first) [[unlikely]] {
            note_line(live, stats, changes_of(l.acted), l.text);
            first = false;
        }
    }
    void call_ended(const call_end& e) {
        if (e.dropped) note_put_back(con, live, stats, e.rates_changed);
    }

    // A console of the thread's own, whose cells the chunk's lines are painted on
    // (nobody looks at it but for the traced cells).
    struct thread {
        console con;
        explicit thread(const worker_of<screen_traces>&) {
            con.stdout_fd = -1;
            textattr(con, startup_attribute);
        }
        void between_chunks() {}
    };

    struct part : scan_consumer::part {
        part_traces traces;
        console* con = nullptr;
        owed_texts owed{};  // what the lines' texts owe the console, paid before it is read
        bool kept_call = false;  // a call of the chunk counts

        void begin(thread& t, const chunk_begin&) {
            con = &t.con;
            kept_call = false;
            owed = {};
            start_part_traces(*con, traces);
        }
        TALVOR_INLINE void line(const counted_line& l) {
            if (leaves_traces(l.acted)) [[unlikely]] {
                const line_changes changes = changes_of(l.acted);
                note_line_texts(*con, owed, l.stats, changes, l.text);
                note_part_line(traces, l.stats, changes);
                if (changes.rate_line) traces.has_transfer_line = true;
            }
            if (!traces.has_counted_line) [[unlikely]]
                note_first_part_line(traces, l.stats);
        }
        void call_ended(const call_end& e) {
            if (e.dropped && e.was_open) {
                pay_owed_texts(*con, owed);
                note_part_put_back(*con, traces, e.stats, e.rates_changed, kept_call);
            }
            kept_call = kept_call || (e.was_open && !e.dropped);
        }
        void end(thread& t, const chunk_end& e) {
            pay_owed_texts(t.con, owed);
            finish_part_traces(traces, t.con, e.stats);
        }
    };

    void merge(part& p, const chunk_merge& m) {
        merge_part_traces(live, m.earlier, m.total, p.traces, !live.started && p.traces.has_counted_line);
    }
};

}  // namespace talvor
