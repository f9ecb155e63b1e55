#include "driver/run.h"

#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/date_window.h"
#include "analysis/day_span.h"
#include "analysis/report_parts.h"
#include "analysis/report_pseudonyms.h"
#include "analysis/top_door.h"
#include "display/json_record.h"
#include "driver/display_writing.h"
#include "driver/fatal.h"
#include "driver/file_problems.h"
#include "driver/history_run.h"
#include "driver/last_call.h"
#include "driver/line_scan.h"
#include "driver/log_reader.h"
#include "driver/no_call_note.h"
#include "driver/output_base.h"
#include "driver/outputs.h"
#include "driver/parallel_scan.h"
#include "driver/side_by_side.h"
#include "driver/usage.h"
#include "driver/utc_now.h"
#include "output/display_files.h"
#include "record/call_stats.h"
#include "screen/averages.h"
#include "screen/closing_screen.h"
#include "screen/live_screen.h"
#include "screen/progress.h"
#include "screen/status_screen.h"
#include "screen/writing_progress.h"

namespace talvor {

namespace {

// The window of the run: as given, or for --days the days up to the log's last call,
// which a first read of the log finds.
date_window date_window_of_run(console& con, call_stats& stats, log_reader& log, const date_window& given) {
    if (given.days == 0) return given;
    std::optional<day_number> last_call;
    if (failure_reason failed; !find_last_call(log, last_call, failed))
        fail_on_file(con, "Cannot read: ", log.message_name, std::move(failed));
    stats.log_length = log_length(log);  // a log from a pipe is read from its copy
    return date_window_of_days(given.days, last_call);
}

// Why the log could not be opened or read: the call's error, or the reader's own reason.
failure_reason log_reason(const char* action, const log_reader& log) {
    return {.action = action, .path = log.path, .error = log.error, .why = log.why != nullptr ? log.why : ""};
}

json_dates date_window_text(const date_window& dates) {
    json_dates text;
    const bool empty = dates.since && dates.until && *dates.since > *dates.until;  // --days, no dated call
    if (dates.since && !empty) text.since = format_day(*dates.since);
    if (dates.until && !empty) text.until = format_day(*dates.until);
    if (dates.since && !empty) text.since_iso = iso_day(*dates.since);
    if (dates.until && !empty) text.until_iso = iso_day(*dates.until);
    text.days = dates.days;
    return text;
}

int run(console& con, const options& opts, std::string* later_stdout, std::vector<failure_reason>* run_notes) {
    draw_banner(con);
    const std::vector<std::string>& args = opts.operands;
    if (args.empty()) {
        console_stdout(con, "No command line specified!\nExiting...\n");
        throw fatal_exit{exit_failure, {.action = "missing log directory and output base name", .usage = true}};
    }
    if (args.size() < 2) {
        console_stdout(con, "No output file specified!\nExiting...\n");
        throw fatal_exit{exit_failure,
                         {.action = "missing output base name after " + quoted_name(args[0]), .usage = true}};
    }
    // The old command line took more arguments and ignored them: they still are, but said.
    for (std::size_t k = 2; k < args.size(); ++k)
        run_notes->push_back({.action = "extra argument " + quoted_name(args[k]) +
                                        " ignored (one log, then the output base name; see --help)"});
    std::vector<std::string> output_dirs;  // the outputs that are directories (outputs.h)
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        if (!output_rows[k].leaves.empty()) output_dirs.push_back(opts.outputs[k]);
    if (failure_reason refused = existing_output_base(args[1], output_dirs); !refused.action.empty())
        throw fatal_exit{exit_failure, std::move(refused)};
    log_reader log;
    if (!open_log(log, args[0]))  // the message names the log as given, the reason the file that failed
        fail_on_file(con, "Cannot open: ", log.message_name, log_reason("cannot open", log));
    // The store is taken for the run, and the log told among its texts, before the log is
    // read: a log that is not the text the store took ends the run with nothing written.
    history_handle history;
    if (!opts.history.empty()) {
        history = begin_history(opts, "run");
        classify_history_log(*history, log.fd, log.path, opts.history_accept, *run_notes);
    }
    _setcursortype(con, no_cursor);
    call_stats stats;
    draw_status_screen(con);
    console_refresh(con, true);  // shown before the first read, which may wait (a FIFO, a slow pipe)
    stats.log_length = log_length(log);

    run_facts facts;
    facts.log_path = log.path;
    facts.version = program_version();
    facts.title = opts.title;
    // The threads count what they can; the read loop reads the rest (a key was waiting), or
    // the whole log where threads do not pay.
    report_part report_parts;
    // With a history the report is made from the store, not from this log's lines.
    report_part* const report = opts.reporting() && !history ? &report_parts : nullptr;
    call_filter filter;
    if (opts.dates.given()) {
        const date_window dates = date_window_of_run(con, stats, log, opts.dates);
        start_call_filter(filter, dates, stats);
        facts.dates = date_window_text(dates);
    }
    call_filter* const calls = opts.dates.given() ? &filter : nullptr;
    live_screen live;
    start_live_screen(live, con, stats);
    run_sink sink({con, live, stats, report});
    // After a pause the read loop hands the log back to the threads.
    for (std::int64_t from = 0;;) {
        const threaded_count threaded = count_in_parallel(sink, log, opts.threads, opts.chunk_bytes, calls, from);
        if (threaded.counted && threaded.handed_over == to_end_of_file) break;
        if (threaded.counted || from != 0) seek_log(log, threaded.counted ? threaded.handed_over : from);
        const scan_end end = read_on_this_thread(sink, log, calls, threaded.counted);
        facts.stopped_by_key = end.stopped;
        if (end.resume_at == to_end_of_file) break;
        from = end.resume_at;
    }
    if (log.ended == reader_end::read_error)  // the counts of part of the log: the bulletins stay
        fail_on_file(con, "Cannot read: ", log.message_name, log_reason("cannot read", log));

    // The report's series, whole: past its bounds, the run says so rather than leave names out.
    report_series series;
    if (history) {
        take_history_log(*history, *run_notes);
        commit_history(*history);  // before any output is written
        if (opts.reporting()) {
            series = history_series(*history, calls != nullptr ? &calls->dates : nullptr);
            facts.report = &series;
        }
        history.reset();
    }
    if (report != nullptr) {
        series = finish_report(std::move(report_parts));
        if (calls != nullptr && calls->seen.first) {  // the window's days, clipped to the log's
            const date_window& asked = calls->dates;
            series.period_first = std::max(asked.since.value_or(*calls->seen.first), *calls->seen.first);
            series.period_last = std::min(asked.until.value_or(*calls->seen.last), *calls->seen.last);
            if (*series.period_first > *series.period_last) series.period_first = series.period_last = std::nullopt;
        }
        facts.report = &series;
    }
    if (facts.report != nullptr) {
        if (series.too_many_callers || series.too_many_files || too_long_a_span(series))
            throw fatal_exit{exit_failure,
                             {.action = "cannot make the report of",
                              .path = log.path,
                              .why = series.too_many_callers
                                         ? "more than " + std::to_string(most_report_callers) + " distinct caller names"
                                     : series.too_many_files
                                         ? "more than " + std::to_string(most_report_files) + " distinct file names"
                                         : "calls more than " + std::to_string(most_report_days) + " days apart"}};
        // Each run its own deal of the numbers, from the system's entropy.
        if (opts.anonymous) give_pseudonyms(series, std::uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    }
    facts.anonymous = opts.anonymous;

    // No output may be the log itself, under any name or link: without the log's identity
    // none can be told from it, and nothing is written.
    display_files files;
    kept_off_file log_file{{}, log.path};
    if (const int e = system_files().inspect_open(log.fd, log_file.identity))
        fail_on_file(con, "Cannot read: ", log.message_name,
                     {.action = "cannot read",
                      .path = log.path,
                      .error = e,
                      .outcome = "no output could be told from the log: none is written"});
    files.set.kept_off.push_back(log_file);
    close_log(log);
    // The record is complete: from here on it is only painted and written.
    settle_day_span(stats);
    pick_top_door(stats);
    show_free_memory(con, farcoreleft(con));
    std::vector<failure_reason>& notes = *run_notes;
    // A log without a call (an empty one, the wrong file) still gives bulletins, of zeros,
    // but not in silence: a cron job mails the warning. With --keep-if-no-call it gives
    // nothing at all (no file, no record on standard output): the earlier files stay.
    // The warning says why: a key that stopped the reading first, a window without a call.
    const bool keep_earlier = opts.keep_if_no_call && stats.counts[counter::callers] == 0;
    if (stats.counts[counter::callers] == 0) {
        no_call_facts why{log.path, {}, facts.dates.has_value(), {}, {}, 0, keep_earlier};
        if (facts.stopped_by_key) why.stopped_at_line = stats.line_number;
        if (facts.dates) {
            why.since = facts.dates->since;
            why.until = facts.dates->until;
            why.days = facts.dates->days;
        }
        notes.push_back(no_call_note(why));
    }
    if (keep_earlier) {
        show_daily_averages(con, stats);
        show_displays_kept(con);
        draw_closing_screen(con, stats, [] {});
        return exit_ok;
    }
    auto fail_if = [&](const file_failure& failed) {
        if (failed) fail_on_files(con, failed, files.set.problems, notes);
    };
    // The extra outputs asked for (outputs.h) join the set in the table's order; one asked
    // for on standard output is written there once the terminal is handed back.
    std::vector<extra_output> extras;
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        if (!opts.outputs[k].empty() && !opts.to_standard_output(k))
            extras.push_back({opts.outputs[k], output_rows[k].leaves});
    fail_if(open_display_files(files, args[1], extras));
    show_free_memory(con, farcoreleft(con));
    show_daily_averages(con, stats);
    write_display_files(con, stats, files);
    facts.generated_at = utc_now();
    // The extra files built side by side (one after another with --threads 1), from the
    // record and the series as they stand, each into its file of the set in turn.
    const output_sources sources{stats, series, facts};
    std::vector<std::function<void()>> outputs;
    std::vector<std::string> texts(files.extra.size());
    for (std::size_t k = 0, n = 0; k < output_rows.size(); ++k)
        if (!opts.outputs[k].empty() && !opts.to_standard_output(k))
            for (std::size_t leaf = 0; leaf < output_rows[k].files(); ++leaf, ++n)
                outputs.emplace_back([&, k, leaf, n] { texts[n] = output_rows[k].write(sources, leaf); });
    if (opts.threads == 1)
        for (const std::function<void()>& output : outputs) output();
    else
        run_side_by_side(outputs);
    for (std::size_t n = 0; n < texts.size(); ++n) file_take_bytes(files.extra[n], std::move(texts[n]));
    draw_closing_screen(con, stats, [&] {
        fail_if(close_display_files(files));
        note_file_problems(files.set.problems, notes);
    });
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        if (opts.to_standard_output(k) && later_stdout != nullptr) *later_stdout += output_rows[k].write(sources, 0);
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
