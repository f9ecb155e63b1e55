// talvor [OPTION]... <log directory> <output base name>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <string_view>

#include "console/terminal.h"
#include "driver/fatal.h"
#include "driver/history_run.h"
#include "driver/options.h"
#include "driver/reason.h"
#include "driver/run.h"
#include "driver/usage.h"
#include "system/write_all.h"

using talvor::write_all;

int main(int argc, char** argv) {
    talvor::options opts;
    if (std::string error = talvor::parse_options(argc, argv, opts); !error.empty()) {
        write_all(2, error + "\n" + talvor::usage_hint());
        return talvor::exit_failure;
    }
    if (opts.what == talvor::options::request::help) return write_all(1, talvor::help_text()) ? 0 : 1;
    if (opts.what == talvor::options::request::version) return write_all(1, talvor::version_text()) ? 0 : 1;
    // --import and --check are runs of the store alone: no screen, not even on a terminal.
    if (!opts.history.empty() && (opts.import || opts.check)) {
        talvor::failure_reason reason;
        std::vector<talvor::failure_reason> notes;
        std::string out;
        const int status = talvor::history_only(opts, reason, notes, out);
        for (const talvor::failure_reason& note : notes) write_all(2, talvor::reason_text(note));
        if (status != talvor::exit_ok) write_all(2, talvor::reason_text(reason));
        if (!out.empty() && !write_all(1, out)) return talvor::exit_failure;
        return status;
    }
    talvor::console con;
    con.glyphs = opts.charset.value_or(
        talvor::glyph_set_of_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
    talvor::start_console(con);
    // With the record on standard output, that stream carries the record only: the run's
    // own messages ("Cannot open: ...") go to standard error instead.
    if (opts.to_standard_output()) con.stdout_fd = 2;
    talvor::failure_reason reason;
    std::string later_stdout;
    std::vector<talvor::failure_reason> notes;
    int status = talvor::run_talvor(con, opts, &reason, &later_stdout, &notes);
    // A normal end leaves the prompt below the finished screen, not over row 24.
    talvor::stop_console(con, status == talvor::exit_ok ? talvor::hand_back::line_below : talvor::hand_back::at_cursor);
    // Why it failed, on standard error once the terminal is handed back; the message on
    // standard output stays as it always was.
    for (const talvor::failure_reason& note : notes) write_all(2, talvor::reason_text(note));
    if (status != talvor::exit_ok) write_all(2, talvor::reason_text(reason));
    if (!later_stdout.empty() && !write_all(1, later_stdout)) {
        write_all(2, "talvor: cannot write the JSON record to standard output\n");
        return talvor::exit_failure;
    }
    return status;
}
