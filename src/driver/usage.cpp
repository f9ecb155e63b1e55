/*
 * Holds the texts of the command line as constants and joins them into new strings on demand. The
 * usage line heads both the full help and the short hint, so the two cannot disagree about the
 * order of the arguments; in the same way the bare version and the version line share one macro.
 * Nothing here prints or exits: the functions return text, and the choice of stream and exit
 * status is left to their callers.
 */
#include "driver/usage.h"

#ifndef TALVOR_VERSION
// A build may define TALVOR_VERSION itself; without it the program still compiles and reports
// "unknown". The value has to be a quoted string, since program_version returns it as a const
// char*: a bare 1.2 would not compile.
#define TALVOR_VERSION "unknown"
#endif

namespace talvor {

namespace {

// Ends in a newline because more text is put right behind it: the empty line that opens help_body,
// or the second line of usage_hint. It is kept apart from help_body so that a bad option can show
// this line without the whole help.
constexpr const char* usage_line = "Usage: talvor [OPTION]... <log directory> <output base name>\n";

// One literal that the compiler joins from adjacent strings, so a line without its \n runs into
// the next one and no error tells of it. An option's further lines are indented by 15 spaces, the
// column where the text of a short option such as --csv DIR begins; a longer one such as --report
// FILE begins its text two spaces after itself. The limits, defaults and exit statuses are plain
// text that no compiler checks, so a change to one of them in the program has to be made here by
// hand too.
constexpr const char* help_body =
    "\n"
    "Reads <log directory>/CALLERS.LOG, the caller log of a multi-node bulletin\n"
    "board (a file named callers.log in any letter case is found too), counts\n"
    "calls, connect speeds, nodes, transfers, messages and doors, samples transfer\n"
    "rates, and writes two bulletin display files for the board to show its\n"
    "callers. The first name may also be the log file itself, or - to read the log\n"
    "from standard input (not a terminal):\n"
    "  <output base name>.BBS  code page 437 text\n"
    "  <output base name>.CLR  the same with ANSI colours\n"
    "Each file is replaced only once it is complete; on any failure the earlier\n"
    "files stay as they were.\n"
    "\n"
    "Options (before, between or after the two names; \"--\" ends them, so a directory\n"
    "named like an option is given after it):\n"
    "  --html FILE  also write the bulletin as a web page: one HTML5 file with its\n"
    "               colours and nothing fetched from elsewhere, written whole with\n"
    "               the display files, all of them or none\n"
    "  --json FILE  also write the whole statistics record as one JSON object (its\n"
    "               members are listed in the manual, talvor(1)), with the display\n"
    "               files; - writes it on standard output at the end of the run\n"
    "  --report FILE  also write the board's report: one HTML5 page with the\n"
    "               bulletin, then charts and tables of calls per day, hour and\n"
    "               weekday, connect speeds, callers, files, transfer rates and\n"
    "               doors per month (nothing fetched from elsewhere, no script);\n"
    "               - writes it on standard output at the end of the run\n"
    "  --title TEXT  the board's name at the head of the report (UTF-8, at most 100\n"
    "               characters, no control characters); without it the page is\n"
    "               headed \"Board report\"\n"
    "  --csv DIR    also write the report's tables into the directory DIR:\n"
    "               days.csv, hours.csv, speeds.csv, callers.csv, files.csv and\n"
    "               local_logons.csv (their columns are listed in the manual)\n"
    "               With either, the JSON record has a \"report\" member; all the\n"
    "               files are written with the display files, all of them or none\n"
    "  --anonymous  name the report's callers \"caller 1\", \"caller 2\"... in the\n"
    "               page, the CSV files and the JSON record, numbers dealt at\n"
    "               random each run; no output holds anything of a caller's name\n"
    "  --since DATE, --until DATE\n"
    "               count only the calls of these days, both included (MM-DD-YY,\n"
    "               MM-DD-YYYY, YYYY-MM-DD, today or yesterday; years 00-68 are\n"
    "               2000-2068, 69-99 1969-1999)\n"
    "  --days N     count only the calls of the N days up to the log's last call\n"
    "               (not with --since or --until)\n"
    "  --month M    count only the calls of a calendar month: YYYY-MM, this or last\n"
    "               (not with --since, --until or --days)\n"
    "               With a window, a call is the lines from one \"CALLER #\" line to\n"
    "               the next, dated by its \" called at \" line; lines before the\n"
    "               first call and calls without a date do not count. The per-day\n"
    "               averages divide by the days from the first to the last call\n"
    "               counted, as for a whole log\n"
    "  --keep-if-no-call  when no call was counted (an empty log, a window without\n"
    "               a call, a key at the first line), write nothing: the earlier\n"
    "               files stay as they were and a warning says so, exit status 0;\n"
    "               without it such a run writes bulletins of zeros\n"
    "  --history FILE  keep the board's history in the SQLite store FILE: what the\n"
    "               log gained since the store last took it is added (a log is known\n"
    "               by its text), and the report (--report, --csv, the JSON\n"
    "               \"report\") covers the store's whole history or the window asked\n"
    "               for; the store is committed before any file is written\n"
    "  --import     with --history, the names are archived logs (gzipped or not, in\n"
    "               any order) to add to the store: no display file is written\n"
    "  --check      with --history and no log: check the store, say what it holds\n"
    "  --history-accept  take a log that is not the text the store took (it shrank\n"
    "               or changed) as a new text instead of refusing it\n"
    "  --history-wal  keep the store with a write-ahead log (not on a network share)\n"
    "  --history-wait S  wait S seconds (default 30) for another run that writes\n"
    "               the store, then fail\n"
    "  --charset C  show the live screen in utf-8, cp437 (terminals set to code page\n"
    "               437) or ascii; default: cp437 where the locale's codeset is\n"
    "               CP437 or IBM437, else utf-8. The display files do not change\n"
    "  --threads N  count the log with N threads (1 to 1024; default: one for each\n"
    "               core this process may run on); a log of a megabyte or less\n"
    "               is read by one thread\n"
    "  -h, --help   print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "On a terminal a live 80 x 25 status screen is shown. With standard output\n"
    "redirected (a nightly script, cron) nothing is painted; the files are the same,\n"
    "and a run that succeeds prints nothing.\n"
    "\n"
    "Keys while the log is read:\n"
    "  P              pause; the next key goes on\n"
    "  any other key  stop reading; the display files are written from what was\n"
    "                 counted so far\n"
    "A key typed before the start counts too: run unattended with standard input not\n"
    "a terminal (cron, or </dev/null). Ctrl-C ends the run, Ctrl-Z suspends it.\n"
    "\n"
    "Limits: 8 nodes (node 10 and up counts for the node of its first digit, node 9\n"
    "for none); only the speeds 300 to 19200 and 38400 are counted (28800 and the\n"
    "others not); a count of 100000 or more shows blank on the screen and widens its\n"
    "bulletin line; two-digit years 00-68 are 2000-2068, 69-99 are 1969-1999.\n"
    "\n"
    "Exit status:\n"
    "  0      the display files were written (also after a key stopped the reading),\n"
    "         or kept as they were by --keep-if-no-call\n"
    "  255    bad command line (a bad option or value, or an output base name that\n"
    "         is an existing file or directory, is reported on standard error and\n"
    "         nothing is read or written), or a file that cannot be opened or\n"
    "         written: the message on standard output, the reason on standard error\n"
    "  128+N  ended by signal N: 130 after Ctrl-C, 129 on hang-up, 143 on SIGTERM\n";

}  // namespace

// The usage line is made a std::string first, since + does not join two const char pointers. The
// result begins with "Usage:" and ends in a newline, so it can be written out as it is.
std::string help_text() { return std::string(usage_line) + help_body; }

// A string literal lives as long as the program, so the pointer stays valid and there is nothing
// to free. The line end is added by version_text, not here, which lets the bare version be set
// inside other output.
const char* program_version() { return TALVOR_VERSION; }

// One whole line: a macro of "1.2" gives "talvor 1.2" and a newline, a build without the macro
// "talvor unknown". It goes through program_version rather than the macro, so both report the same
// value.
std::string version_text() { return std::string("talvor ") + program_version() + "\n"; }

// Two whole lines, the usage and then the pointer to --help. There is no newline in front, so a
// message written before it has to end its own line, or "Usage:" lands behind its last word.
std::string usage_hint() { return std::string(usage_line) + "Try 'talvor --help' for more information.\n"; }

}  // namespace talvor
