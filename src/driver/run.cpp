#include "driver/run.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "analysis/calendar.h"
#include "analysis/phrase_finder.h"
#include "analysis/sample_rate.h"
#include "analysis/scan_line.h"
#include "analysis/top_door.h"
#include "display/display_files.h"
#include "display/json_record.h"
#include "record/call_stats.h"
#include "record/fatal.h"
#include "driver/line_number.h"
#include "driver/log_reader.h"
#include "driver/parallel_scan.h"
#include "screen/closing_screen.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/status_screen.h"

namespace talvor {

namespace {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

int upper_case(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// What the per-day averages are worked out from. While it stays the same (and the
// attribute too), show_daily_averages writes what row 13 already shows and leaves the
// window and cursor where its last call left them.
struct averages_inputs {
    fixed_text<8> first_date;
    fixed_text<8> last_date;
    std::int32_t callers = 0;
    std::int32_t downloads = 0;
    std::int32_t doors_run = 0;
    std::uint8_t attr = 0;
    bool known = false;

    bool same_as(const call_stats& stats, std::uint8_t current_attr) const {
        return known && callers == stats.counts[counter::callers] && downloads == stats.counts[counter::downloads] && doors_run == stats.counts[counter::doors_run] &&
               attr == current_attr && std::memcmp(&first_date, &stats.first_date, sizeof first_date) == 0 &&
               std::memcmp(&last_date, &stats.last_date, sizeof last_date) == 0;
    }
    void take(const call_stats& stats, std::uint8_t current_attr) {
        first_date = stats.first_date;
        last_date = stats.last_date;
        callers = stats.counts[counter::callers];
        downloads = stats.counts[counter::downloads];
        doors_run = stats.counts[counter::doors_run];
        attr = current_attr;
        known = true;
    }
};

// One iteration per piece the log delivers, until the end of the text or a key other
// than P. P pauses until the next key, which is then thrown away.
//
// Readouts that a line leaves as they were are not written again. Nothing else in the
// loop writes their rows or sets the attribute, so a readout whose value (and the
// attribute) is the one it last wrote would only write what its cells show:
// - the line number is counted up in place (line_number.h);
// - progress is written when the position leaves the span of its percentage; the window
//   and cursor it would leave are replaced by the line number's straight after;
// - free memory is read for every line and written when the figure changed; the
//   averages' window and cursor come after it;
// - the averages are worked out when an input changed; otherwise the window and cursor
//   are put where their last call left them, as that call would leave them again.
//
// Returns true when a key stopped the scan.
bool scan_log(console& con, call_stats& stats, log_reader& log) {
    std::string_view line;
    line_number_digits shown_line;
    progress_span progress;
    std::uint8_t progress_attr = 0;
    std::uint64_t shown_memory = 0;
    int memory_attr = -1;
    averages_inputs averaged;
    text_window averages_window;
    int averages_x = 0, averages_y = 0;
    while (read_piece(log, line)) {
        screen_model& m = con.model;
        const std::int64_t position = log_position(log);
        if (position < progress.from || position >= progress.to || m.attr != progress_attr) [[unlikely]] {
            show_progress(con, stats, position);
            progress = progress_span_of(position, stats.log_length);
            progress_attr = m.attr;
        }
        if (kbhit(con)) {
            if (upper_case(getch(con)) != 'P') return true;
            getch(con);
        }
        show_line_number(con, shown_line, stats.line_number);
        bump(stats.line_number);
        scan_padded_line(con, stats, line);
        sample_rate(con, stats, line);
        const std::uint64_t memory = farcoreleft(con);
        if (memory != shown_memory || m.attr != memory_attr) [[unlikely]] {
            show_free_memory(con, stats, memory);
            shown_memory = memory;
            memory_attr = m.attr;
        }
        stats.free_memory = memory;
        if (!averaged.same_as(stats, m.attr)) [[unlikely]] {
            show_daily_averages(con, stats);
            averaged.take(stats, m.attr);
            averages_window = m.window;
            averages_x = m.cursor_x;
            averages_y = m.cursor_y;
        } else {
            m.window = averages_window;
            m.cursor_x = averages_x;
            m.cursor_y = averages_y;
        }
        console_refresh(con);
    }
    return false;
}

int run(console& con, const options& opts, std::string* later_stdout) {
    draw_banner(con);
    const std::vector<std::string>& args = opts.operands;
    if (args.empty()) {
        console_stdout(con, "No command line specified!\nExiting...\n");
        throw fatal_exit{exit_failure, {"missing log directory and output base name", {}, 0, nullptr, true}};
    }
    if (args.size() < 2) {
        console_stdout(con, "No output file specified!\nExiting...\n");
        throw fatal_exit{exit_failure, {"missing output base name after '" + args[0] + "'", {}, 0, nullptr, true}};
    }
    log_reader log;
    if (!open_log(log, args[0]))  // the message names the log as given, the reason the file that failed
        fail_on_file(con, "Cannot open: ", log.message_name, {"cannot open", log.path, log.error, log.why});
    _setcursortype(con, no_cursor);
    call_stats stats;
    draw_status_screen(con);
    stats.log_length = log_length(log);

    run_facts facts;
    facts.log_path = log.path;
    if (!count_in_parallel(con, stats, log, opts.threads, opts.chunk_bytes))
        facts.stopped_by_key = scan_log(con, stats, log);

    close_log(log);
    pick_top_door(stats);
    show_free_memory(con, stats);
    display_files files;
    open_display_files(con, files, args[1]);
    if (!opts.html_file.empty()) open_extra_file(con, files, files.html, opts.html_file);
    const bool json_to_stdout = opts.json_file == "-";
    if (!opts.json_file.empty() && !json_to_stdout) open_extra_file(con, files, files.json, opts.json_file);
    show_free_memory(con, stats);
    show_daily_averages(con, stats);
    write_plain_display(con, stats, files.plain);
    write_ansi_display(con, stats, files.ansi);
    if (!opts.html_file.empty()) write_html_display(stats, files.html);
    if (!opts.json_file.empty() && !json_to_stdout) file_write_bytes(files.json, json_record(stats, facts));
    draw_closing_screen(con, stats, [&] { close_display_files(con, files); });
    if (json_to_stdout && later_stdout != nullptr) *later_stdout = json_record(stats, facts);
    return exit_ok;
}

}  // namespace

int run_talvor(console& con, const options& opts, failure_reason* reason, std::string* later_stdout) {
    try {
        return run(con, opts, later_stdout);
    } catch (fatal_exit& failure) {
        if (reason != nullptr) *reason = std::move(failure.reason);
        return failure.status;
    }
}

}  // namespace talvor
