#include "driver/run.h"

#include <array>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/line_rules.h"
#include "analysis/date_window.h"
#include "analysis/day_span.h"
#include "analysis/phrase_finder.h"
#include "analysis/report_count.h"
#include "analysis/top_door.h"
#include "display/bulletin_writers.h"
#include "display/display_files.h"
#include "display/json_record.h"
#include "display/report_csv.h"
#include "display/report_page.h"
#include "driver/display_writing.h"
#include "driver/fatal.h"
#include "driver/file_report.h"
#include "driver/last_call.h"
#include "driver/log_reader.h"
#include "driver/parallel_scan.h"
#include "driver/side_by_side.h"
#include "driver/usage.h"
#include "record/call_stats.h"
#include "screen/averages.h"
#include "screen/closing_screen.h"
#include "screen/live_screen.h"
#include "screen/progress.h"
#include "screen/status_screen.h"

namespace talvor {

namespace {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

int upper_case(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// The end of a scan through a date window: the last call is settled and the screen
// painted from the record as it stands then, `position` after the last line read.
void finish_window(console& con, live_screen& live, call_stats& stats, std::int64_t position, call_filter& filter,
                   report_part* report) {
    if (const filter_step step = finish_call_filter(filter, stats); step.put_back) {
        if (report != nullptr) drop_open_call(*report);
        note_put_back(con, live, stats, step.rates_changed);
        paint_live_screen(con, live, stats, position);
    }
}

// How the read loop ended: a key stopped it, or it handed the rest of the log back there.
struct scan_end {
    bool stopped = false;
    std::int64_t resume_at = to_end_of_file;
};

// One iteration per piece the log delivers (from where the threads left it, with the
// live screen as they left it), until the end of the text or a key other
// than P. P pauses until the next key, which is then thrown away. A line updates the
// record only; the screen is painted from it when a frame is due, when a key is handled
// (with the progress of the piece just read, which is not counted yet) and at the end
// (with the progress after the last piece: bytes after it that make none, such as
// carriage returns before the end of the file, are not shown as read). The keyboard is
// looked at before the first line and at every look for a frame; it is asked for a
// waiting key at every line.
// With a date window (`windowed`), each line goes through the call filter first: the
// lines of calls outside it are not counted, and the record is put back where a call
// turns out not to count.
// With `reporting`, the report's series are counted into `report` beside the record; the
// call open when the scan begins is in `open_report`.
// Returns whether a key stopped the scan. With `hand_back`, a pause that ends hands the
// rest of the log back to the threads, from the first line after it that begins afresh
// (the start of a line, and through a window the first line of a call), unread.
// The read loop's steps around the counting of a line (count_lines runs them): next()
// hands out the next line to count, or ends the scan; counted() takes it back counted.
template <bool windowed, bool reporting>
struct read_loop {
    static constexpr bool for_report = reporting;
    console& con;
    live_screen& live;
    call_stats& stats;
    log_reader& log;
    call_filter* filter;
    report_part* report;
    report_part* open_report;
    bool hand_back;
    bool first = true;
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
                    if constexpr (windowed) finish_window(con, live, stats, position, *filter, open_report);
                    return stop({true});
                }
                getch(con);
                resumed = hand_back;
                after_line_end = ends_at_line_feed(log);
            }
            bump(stats.line_number);
            if constexpr (windowed) {
                const filter_step step = filter_line(*filter, stats, line);
                if (step.put_back) {
                    note_put_back(con, live, stats, step.rates_changed);
                    if constexpr (reporting) drop_open_call(*open_report);
                }
                open_report = report;  // the open call, settled at the first line
                if (!step.counts) {
                    look();
                    continue;
                }
            }
            return true;
        }
    }

    TALVOR_INLINE void counted(std::string_view line, const rules_acted& acted) {
        if constexpr (reporting) report_line(*report, stats, line, acted);
        if (leaves_traces(acted) || first) [[unlikely]] {
            note_line(live, stats, changes_of(acted), line);
            first = false;
        }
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

    bool stop(scan_end how) {
        ended_early = true;
        end = how;
        return false;
    }
};

// One iteration per piece the log delivers (from where the threads left it, with the
// live screen as they left it), until the end of the text or a key other
// than P. P pauses until the next key, which is then thrown away. A line updates the
// record only; the screen is painted from it when a frame is due, when a key is handled
// (with the progress of the piece just read, which is not counted yet) and at the end
// (with the progress after the last piece: bytes after it that make none, such as
// carriage returns before the end of the file, are not shown as read). The keyboard is
// looked at before the first line and at every look for a frame; it is asked for a
// waiting key at every line.
// With a date window (`windowed`), each line goes through the call filter first: the
// lines of calls outside it are not counted, and the record is put back where a call
// turns out not to count.
// With `reporting`, the report's series are counted into `report` beside the record; the
// call open when the scan begins is in `open_report`.
// Returns whether a key stopped the scan. With `hand_back`, a pause that ends hands the
// rest of the log back to the threads, from the first line after it that begins afresh
// (the start of a line, and through a window the first line of a call), unread.
template <bool windowed, bool reporting>
scan_end scan_log(console& con, live_screen& live, call_stats& stats, log_reader& log, call_filter* filter,
                  report_part* report, report_part* open_report, bool hand_back) {
    read_loop<windowed, reporting> loop{con, live, stats, log, filter, report, open_report, hand_back};
    look_for_keys(con);
    line_rules::count_lines(loop);
    if (loop.ended_early) return loop.end;
    if constexpr (windowed) finish_window(con, live, stats, loop.position, *filter, loop.open_report);
    paint_live_screen(con, live, stats, loop.position);
    return {false};
}

// The scan of the read loop, with or without a window and a report; a report is counted
// into a part of its own, added to `report` at the end. A call the threads left open is
// in `report` until the read loop's first line settles it.
scan_end scan_log_as_asked(console& con, live_screen& live, call_stats& stats, log_reader& log, call_filter* filter,
                           report_part* report, bool hand_back) {
    if (report == nullptr)
        return filter != nullptr ? scan_log<true, false>(con, live, stats, log, filter, nullptr, nullptr, hand_back)
                                 : scan_log<false, false>(con, live, stats, log, nullptr, nullptr, nullptr, hand_back);
    const speed_class earlier_class = stats.speed_class;
    report_part part;
    part.base = log_position(log);  // after the chunks the threads counted, if any
    part.names.resize(1);           // its rows by name added a batch of calls at a time
    part.names_kept_for = 1024;
    report_part* const open = filter != nullptr && filter->current != call_filter::call::none_yet ? report : &part;
    if (open == report) drop_open_call(part);  // the part begins with a call: nothing before it
    const scan_end end = filter != nullptr ? scan_log<true, true>(con, live, stats, log, filter, &part, open, hand_back)
                                           : scan_log<false, true>(con, live, stats, log, nullptr, &part, &part, hand_back);
    add_report_part(*report, earlier_class, std::move(part));
    return end;
}

// The window of the run: as given, or for --days the days up to the log's last call,
// which a first read of the log finds.
date_window window_of_run(console& con, call_stats& stats, log_reader& log, const date_window& given) {
    if (given.days == 0) return given;
    std::optional<day_number> last_call;
    if (failure_reason failed; !find_last_call(log, last_call, failed))
        fail_on_file(con, "Cannot read: ", log.message_name, std::move(failed));
    stats.log_length = log_length(log);  // a log from a pipe is read from its copy
    return window_of_days(given.days, last_call);
}

// Why the log could not be opened or read: the call's error, or the reader's own reason.
failure_reason log_reason(const char* action, const log_reader& log) {
    return {action, log.path, log.error, log.why != nullptr ? log.why : ""};
}

// Now, as RFC 3339 writes a time in UTC: "2026-12-25T04:15:00Z".
std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    if (::gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

json_window window_text(const date_window& window) {
    json_window text;
    const bool empty = window.since && window.until && *window.since > *window.until;  // --days, no dated call
    if (window.since && !empty) text.since = format_day(*window.since);
    if (window.until && !empty) text.until = format_day(*window.until);
    if (window.since && !empty) text.since_iso = iso_day(*window.since);
    if (window.until && !empty) text.until_iso = iso_day(*window.until);
    text.days = window.days;
    return text;
}

int run(console& con, const options& opts, std::string* later_stdout, std::vector<failure_reason>* run_notes) {
    draw_banner(con);
    const std::vector<std::string>& args = opts.operands;
    if (args.empty()) {
        console_stdout(con, "No command line specified!\nExiting...\n");
        throw fatal_exit{exit_failure, {"missing log directory and output base name", {}, 0, {}, true}};
    }
    if (args.size() < 2) {
        console_stdout(con, "No output file specified!\nExiting...\n");
        throw fatal_exit{exit_failure, {"missing output base name after " + quoted_name(args[0]), {}, 0, {}, true}};
    }
    // The old command line took more arguments and ignored them: they still are, but said.
    for (std::size_t k = 2; k < args.size(); ++k)
        run_notes->push_back(
            {"extra argument " + quoted_name(args[k]) + " ignored (one log, then the output base name; see --help)",
             {}});
    log_reader log;
    if (!open_log(log, args[0]))  // the message names the log as given, the reason the file that failed
        fail_on_file(con, "Cannot open: ", log.message_name, log_reason("cannot open", log));
    _setcursortype(con, no_cursor);
    call_stats stats;
    draw_status_screen(con);
    console_refresh(con, true);  // shown before the first read, which may wait (a FIFO, a slow pipe)
    stats.log_length = log_length(log);

    run_facts facts;
    facts.log_path = log.path;
    facts.version = program_version();
    // The threads count what they can; the read loop reads the rest (a key was waiting), or
    // the whole log where threads do not pay.
    report_part report_parts;
    report_part* const report = opts.reporting() ? &report_parts : nullptr;
    call_filter filter;
    if (opts.window.given()) {
        const date_window window = window_of_run(con, stats, log, opts.window);
        start_call_filter(filter, window, stats);
        facts.window = window_text(window);
    }
    call_filter* const calls = opts.window.given() ? &filter : nullptr;
    live_screen live;
    start_live_screen(live, con, stats);
    // After a pause the read loop hands the log back to the threads.
    for (std::int64_t from = 0;;) {
        const threaded_count threaded =
            count_in_parallel(con, live, stats, log, opts.threads, opts.chunk_bytes, calls, report, from);
        if (threaded.counted && threaded.handed_over == to_end_of_file) break;
        if (threaded.counted || from != 0) seek_log(log, threaded.counted ? threaded.handed_over : from);
        const scan_end end = scan_log_as_asked(con, live, stats, log, calls, report, threaded.counted);
        facts.stopped_by_key = end.stopped;
        if (end.resume_at == to_end_of_file) break;
        from = end.resume_at;
    }
    if (log.ended == reader_end::read_error)  // the counts of part of the log: the bulletins stay
        fail_on_file(con, "Cannot read: ", log.message_name, log_reason("cannot read", log));

    // The report's series, whole: past its bounds, the run says so rather than leave names out.
    report_series series;
    if (report != nullptr) {
        series = finish_report(std::move(report_parts));
        if (series.too_many_callers || series.too_many_files || too_long_a_span(series))
            throw fatal_exit{exit_failure,
                             {"cannot make the report of", log.path, 0,
                              series.too_many_callers ? "more than " + std::to_string(most_report_callers) +
                                                            " distinct caller names"
                              : series.too_many_files
                                  ? "more than " + std::to_string(most_report_files) + " distinct file names"
                                  : "calls more than " + std::to_string(most_report_days) + " days apart"}};
        facts.report = &series;
    }

    // No output may be the log itself, under any name or link.
    display_files files;
    if (kept_off_file log_file{{}, log.path}; system_files().inspect_open(log.fd, log_file.identity) == 0)
        files.set.kept_off.push_back(log_file);
    close_log(log);
    // The record is complete: from here on it is only painted and written.
    settle_day_span(stats);
    pick_top_door(stats);
    show_free_memory(con, farcoreleft(con));
    std::vector<failure_reason>& notes = *run_notes;
    // A log without a call (an empty one, the wrong file) still gives bulletins, of zeros,
    // but not in silence: a cron job mails the warning.
    if (stats.counts[counter::callers] == 0)
        notes.push_back({"no call found in", log.path, 0, {}, false, "the bulletins show zeros"});
    auto fail_if = [&](const file_failure& failed) {
        if (failed) fail_on_files(con, failed, files.set.problems, notes);
    };
    const bool json_to_stdout = opts.json_file == "-";
    fail_if(open_display_files(files, args[1], {opts.html_file, json_to_stdout ? std::string_view() : opts.json_file,
                                                opts.report_file, opts.csv_dir}));
    show_free_memory(con, farcoreleft(con));
    show_daily_averages(con, stats);
    write_display_files(con, stats, files);
    if (!opts.html_file.empty()) write_html_display(stats, files.html);
    facts.generated_at = utc_now();
    // The JSON record, the report's page and its tables built side by side (one after
    // another with --threads 1), from the record and the series as they stand.
    std::vector<std::function<void()>> outputs;
    std::string json_text, page_text;
    std::array<csv_table, csv_leaves.size()> tables;
    if (!opts.json_file.empty() && !json_to_stdout) outputs.emplace_back([&] { json_text = json_record(stats, facts); });
    if (!opts.report_file.empty()) outputs.emplace_back([&] { page_text = report_page(stats, series, facts); });
    if (!opts.csv_dir.empty())
        for (std::size_t k = 0; k < tables.size(); ++k)
            outputs.emplace_back([&, k] { tables[k] = report_csv_table(series, k); });
    if (opts.threads == 1)
        for (const std::function<void()>& output : outputs) output();
    else
        run_side_by_side(outputs);
    if (!opts.json_file.empty() && !json_to_stdout) file_take_bytes(files.json, std::move(json_text));
    if (!opts.report_file.empty()) file_take_bytes(files.report, std::move(page_text));
    if (!opts.csv_dir.empty())
        for (std::size_t k = 0; k < tables.size(); ++k) file_take_bytes(files.csv[k], std::move(tables[k].text));
    draw_closing_screen(con, stats, [&] {
        fail_if(close_display_files(files));
        note_file_problems(files.set.problems, notes);
    });
    if (json_to_stdout && later_stdout != nullptr) *later_stdout = json_record(stats, facts);
    return exit_ok;
}

}  // namespace

int run_talvor(console& con, const options& opts, failure_reason* reason, std::string* later_stdout,
               std::vector<failure_reason>* notes) {
    std::vector<failure_reason> ignored;
    try {
        return run(con, opts, later_stdout, notes != nullptr ? notes : &ignored);
    } catch (fatal_exit& failure) {
        if (reason != nullptr) *reason = std::move(failure.reason);
        return failure.status;
    }
}

}  // namespace talvor
