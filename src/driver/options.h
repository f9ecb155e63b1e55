// The command line, GNU style: `talvor [OPTION]... <log directory> <output base name>`.
// Parsed once, here; the rest of the program reads the result.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/date_window.h"
#include "console/glyph_sets.h"
#include "driver/outputs.h"

namespace talvor {

struct options {
    enum class request { run, help, version };
    request what = request::run;
    // --threads N: how many threads count the log; 0 (not given) for as many as the
    // cores this process may run on. 1 reads it line by line on the main thread.
    int threads = 0;
    // The least size in bytes of the chunks the log is cut into for the threads; 0 lets
    // the log's length choose. Not on the command line: tests make it small.
    std::int64_t chunk_bytes = 0;
    // The arguments that are not options, in order: the log directory and the output
    // base name, then any that are ignored.
    std::vector<std::string> operands;
    // The extra outputs (outputs.h: --html, --json, --report, --csv), by row of
    // output_rows: the file or directory named, empty when not asked for.
    std::array<std::string, output_rows.size()> outputs;
    // --since, --until, --days, --month: which calls count; none given for all of them.
    date_window dates;
    // --charset: how the live screen reaches the terminal; none given for the locale's.
    std::optional<glyph_set> charset;
    // --keep-if-no-call: when no call was counted, nothing is written and the earlier
    // files stay as they were; without it such a run writes bulletins of zeros.
    bool keep_if_no_call = false;
    // --anonymous: the report's callers under pseudonyms ("caller 17"), and nothing of a
    // name in any output.
    bool anonymous = false;
    // --title TEXT: the board's name at the head of the report (UTF-8); empty for none.
    std::string title;
    // --history FILE: the board's store, which the run adds what the log gained to and the
    // report is made from; --import: the operands are archived logs to add, and no bulletin
    // is written; --check: the store is checked; --history-accept: a log that is not the
    // text the store took is taken as a new one; --history-wal: the store keeps a
    // write-ahead log; --history-wait: the seconds a run waits for another that writes.
    std::string history;
    bool import = false;
    bool check = false;
    bool history_accept = false;
    bool history_wal = false;
    int history_wait = 30;

    // The output of row k is asked for on standard output ("-").
    bool to_standard_output(std::size_t k) const {
        return output_rows[k].dash == output_row::dash::standard_output && outputs[k] == "-";
    }
    bool to_standard_output() const;
    // A report output is asked for: the report's series are counted.
    bool reporting() const;
};

// The longest --title, in characters.
inline constexpr std::size_t most_title_characters = 100;

// Today where the program runs, by its local time.
day_number local_today();

// Parses argv with getopt_long. Options may stand anywhere before `--`; everything after
// it is an operand, so a directory named like an option is passed after `--`. Dates
// such as "today" and "--month this" are read against `today`. Returns the message for
// a bad option or value ("talvor: ..."), or an empty string.
std::string parse_options(int argc, char** argv, options& out, day_number today = local_today());

}  // namespace talvor
