#include "driver/run.h"

#include <string>

#include "analysis/calendar.h"
#include "analysis/phrase_finder.h"
#include "analysis/sample_rate.h"
#include "analysis/scan_line.h"
#include "analysis/top_door.h"
#include "display/display_files.h"
#include "driver/call_stats.h"
#include "driver/fatal.h"
#include "driver/line_number.h"
#include "driver/log_reader.h"
#include "screen/closing_screen.h"
#include "screen/paint.h"
#include "screen/progress.h"
#include "screen/status_screen.h"

namespace talvor {

namespace {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

int upper_case(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// One iteration per piece the log delivers, until the end of the text or a key other
// than P. P pauses until the next key, which is then thrown away.
//
// Two readouts are kept without writing them again. The line number is counted up in
// place (line_number.h). Within one percentage the progress readout would be written
// with what its cells already show: nothing else in the loop writes row 23 or sets the
// attribute, and the window and cursor it would leave are replaced by the line number's
// straight after, so it is written only when the position leaves the span of positions
// of its percentage (or the attribute changed).
void scan_log(console& con, call_stats& stats, log_reader& log) {
    std::string_view line;
    line_number_digits shown_line;
    progress_span progress;
    std::uint8_t progress_attr = 0;
    while (read_piece(log, line)) {
        const std::int64_t position = log_position(log);
        if (position < progress.from || position >= progress.to || con.model.attr != progress_attr) [[unlikely]] {
            show_progress(con, stats, position);
            progress = progress_span_of(position, stats.log_length);
            progress_attr = con.model.attr;
        }
        if (kbhit(con)) {
            if (upper_case(getch(con)) != 'P') break;
            getch(con);
        }
        show_line_number(con, shown_line, stats.line_number);
        bump(stats.line_number);
        scan_padded_line(con, stats, line);
        sample_rate(con, stats, line);
        show_free_memory(con, stats);
        show_daily_averages(con, stats);
        console_refresh(con);
    }
}

int run(console& con, int argc, char** argv) {
    draw_banner(con);
    if (argc < 2) {
        console_stdout(con, "No command line specified!\nExiting...\n");
        return exit_failure;
    }
    if (argc < 3) {
        console_stdout(con, "No output file specified!\nExiting...\n");
        return exit_failure;
    }
    const std::string directory = argv[1];
    log_reader log;
    if (!open_log(log, directory)) fail_cannot_open(con, directory + "/CALLERS.LOG");
    _setcursortype(con, no_cursor);
    call_stats stats;
    draw_status_screen(con);
    stats.log_length = log_length(log);

    scan_log(con, stats, log);

    close_log(log);
    pick_top_door(stats);
    show_free_memory(con, stats);
    display_files files;
    open_display_files(con, files, argv[2]);
    show_free_memory(con, stats);
    show_daily_averages(con, stats);
    write_plain_display(con, stats, files.plain);
    write_ansi_display(con, stats, files.ansi);
    draw_closing_screen(con, stats, [&] { close_display_files(con, files); });
    return exit_ok;
}

}  // namespace

int run_talvor(console& con, int argc, char** argv) {
    try {
        return run(con, argc, argv);
    } catch (const fatal_exit& failure) {
        return failure.status;
    }
}

}  // namespace talvor
