#include "driver/line_scan.h"

#include <string_view>

#include "analysis/count_line.h"
#include "analysis/line_rules.h"
#include "analysis/phrase_rules.h"
#include "analysis/phrase_finder.h"
#include "driver/run.h"
#include "screen/live_screen.h"
#include "screen/progress.h"

namespace talvor {

namespace {

int upper_case(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// The read loop's steps around the counting of a line (count_lines runs them): next()
// hands out the next line to count, or ends the scan; counted() takes it back counted,
// for the consumers On of the sink.
template <bool windowed, class... On>
struct read_loop {
    using feed_type = sink_feed<run_sink, On...>;
    static constexpr bool for_report = feed_type::reads_places;
    feed_type feed;
    console& con;
    live_screen& live;
    call_stats& stats;
    log_reader& log;
    call_filter* filter_of;
    bool hand_back;
    int lines_to_look = lines_between_frame_looks;
    std::int64_t position = log_position(log);  // after the last piece read
    bool resumed = false;         // a pause has ended: the threads take the log back
    bool after_line_end = false;  // ... at the first piece after a line feed (and a call's first)
    bool ended_early = false;     // a key or a hand back ended the scan, as `end` says
    scan_end end{};

    TALVOR_INLINE bool next(std::string_view& line) {
        for (;;) {
            if (!read_piece(log, line)) return false;
            const std::int64_t start = position;
            position = log_position(log);
            if (resumed) [[unlikely]] {
                if (after_line_end && (!windowed || begins_call(line))) return stop({false, start});
                after_line_end = ends_at_line_feed(log);
            }
            if (kbhit(con)) [[unlikely]] {
                paint_live_screen(con, live, stats, position);
                show_progress(con, progress_percent(position, stats.log_length));
                if (upper_case(getch(con)) != 'P') {
                    if constexpr (windowed) finish_dates();
                    return stop({true});
                }
                getch(con);
                resumed = hand_back;
                after_line_end = ends_at_line_feed(log);
            }
            bump(stats.line_number);
            return true;
        }
    }

    // Through a date window, the line goes through the call filter first, with where
    // the finder saw "CALLER #" and " called at ".
    static constexpr bool filters = windowed;
    TALVOR_INLINE line_rules::line_fate filter(std::string_view line, const phrase_matches& found) {
        if (window_step(feed, *this->filter_of, stats, line, found.has(caller_rule), found.called_at).counts)
            return line_rules::line_fate::counted;
        look();
        return line_rules::line_fate::skipped;
    }

    TALVOR_INLINE bool candidates(std::string_view line, std::uint64_t (&marked)[2]) const {
        return piece_candidates(log, line, marked);
    }

    TALVOR_INLINE void counted(std::string_view line, const rules_acted& acted) {
        feed.line({line, acted, stats});
        look();
    }

    TALVOR_INLINE void look() {
        if (--lines_to_look == 0) [[unlikely]] {
            lines_to_look = lines_between_frame_looks;
            look_for_keys(con);
            if (frame_due(con)) {
                paint_live_screen(con, live, stats, position);
                console_refresh(con, true);
            }
        }
    }

    // The end of a scan through a date window: the last call is settled and the screen
    // painted from the record as it stands then.
    void finish_dates() {
        if (window_end(feed, *filter_of, stats).put_back) paint_live_screen(con, live, stats, position);
    }

    bool stop(scan_end how) {
        ended_early = true;
        end = how;
        return false;
    }
};

template <bool windowed, class... On>
scan_end read_lines(run_sink& sink, log_reader& log, call_filter* filter, bool hand_back) {
    const scan_places& at = sink.places;
    read_loop<windowed, On...> loop{{sink}, at.con, at.live, at.stats, log, filter, hand_back};
    loop.feed.read_begin(loop.position, filter);
    look_for_keys(at.con);
    line_rules::count_lines(loop);
    if (!loop.ended_early) {
        if constexpr (windowed) loop.finish_dates();
        paint_live_screen(at.con, at.live, at.stats, loop.position);
    }
    loop.feed.read_end();
    return loop.ended_early ? loop.end : scan_end{false};
}

}  // namespace

scan_end read_on_this_thread(run_sink& sink, log_reader& log, call_filter* filter, bool hand_back) {
    scan_end end;
    with_consumers_on(sink, [&]<class... On>(consumer_list<On...>) {
        end = filter != nullptr ? read_lines<true, On...>(sink, log, filter, hand_back)
                                : read_lines<false, On...>(sink, log, filter, hand_back);
    });
    return end;
}

}  // namespace talvor
