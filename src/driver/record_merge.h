// The record's consumer of the scan (scan_sink.h): what a chunk's record needs beside
// its counts to be merged (count_merge.h), and the merge. The lines a chunk counts while
// it knows no speed class yet are sampled as each class would take them; through a date
// window, a call put back takes those samples and the caller line's mark back with it.
#pragma once

#include <array>

#include "analysis/count_merge.h"
#include "analysis/sample_rate.h"
#include "driver/scan_sink.h"

namespace talvor {

struct record_merge : scan_consumer {
    explicit record_merge(const scan_places&) {}

    struct part : scan_consumer::part {
        call_stats as_class[5];          // the samples as each class (by speed_class) takes them
        call_stats as_class_at_call[5];  // ... as they stood where the current call began
        bool as_class_changed = false;   // ... and since then they took a sample
        bool caller_set = false, caller_set_at_call = false;  // a counted line set the caller number
        // What the merge needs, at the chunk's end and where its open call began.
        std::array<rate_class, 5> before_first_class{}, before_open_call{};
        bool has_caller_line = false, open_call_has_caller_line = false;

        template <class Thread>
        void begin(Thread&, const chunk_begin&) {
            for (call_stats& s : as_class) s = call_stats{};
            for (speed_class c : rated_classes) as_class[static_cast<int>(c)].speed_class = c;
            for (int c = 0; c < 5; ++c) as_class_at_call[c] = as_class[c];
            as_class_changed = caller_set = caller_set_at_call = false;
        }
        TALVOR_INLINE void line(const counted_line& l) {
            if (leaves_traces(l.acted)) [[unlikely]]
                if (changes_of(l.acted).caller_number) caller_set = true;
            // Counted into no class yet: each class takes it as it would.
            if (l.stats.speed_class == speed_class::none && is_transfer_line(l.text)) [[unlikely]] {
                for (speed_class c : rated_classes) sample_rate(as_class[static_cast<int>(c)], l.text);
                as_class_changed = true;
            }
        }
        void call_ended(const call_end& e) {
            if (e.dropped && e.was_open) {
                if (as_class_changed)
                    for (int c = 0; c < 5; ++c) as_class[c] = as_class_at_call[c];
                caller_set = caller_set_at_call;
            }
            if (as_class_changed)
                for (int c = 0; c < 5; ++c) as_class_at_call[c] = as_class[c];
            as_class_changed = false;
            caller_set_at_call = caller_set;
        }
        template <class Thread>
        void end(Thread&, const chunk_end& e) {
            keep(as_class, before_first_class);
            has_caller_line = caller_set;
            if (e.call_open) {
                keep(as_class_at_call, before_open_call);
                open_call_has_caller_line = caller_set_at_call;
            }
        }

    private:
        // The rates each class took before the part knew its class.
        static void keep(const call_stats (&samples)[5], std::array<rate_class, 5>& kept) {
            for (speed_class c : rated_classes) kept[static_cast<int>(c)] = *rates_of(samples[static_cast<int>(c)], c);
        }
    };

    void merge(part& p, const chunk_merge& m) {
        add_counted_part(m.total, m.lines_before, {m.stats, m.lines, p.has_caller_line, p.before_first_class});
        if (m.call_open) {  // the open call goes back to where it began
            m.filter->at_start = m.earlier;
            add_counted_part(m.filter->at_start, m.lines_before,
                             {m.at_open_call, m.lines, p.open_call_has_caller_line, p.before_open_call});
        }
    }
};

}  // namespace talvor
