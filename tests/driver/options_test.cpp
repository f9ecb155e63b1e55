/*
 * Feeds command lines to parse_options and checks the error text it returns and the options it
 * fills. The tests reach it through the helper parse, so a row holds just the words typed after
 * the program name. An empty error means the line was accepted. Limits are pinned from both sides
 * in different tests: the largest value taken stands with the accepted rows, the first one refused
 * with the bad options, so changing a limit means changing both.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/output_names.h"

namespace talvor {
namespace {

// What one parse gave: the error is empty when the line was accepted, and only then do these tests
// look at the options.
struct parsed {
    std::string error;
    options opts;
};

// The command line, parsed on a fixed day: 03-01-2024, the day after a leap day.
parsed parse(std::vector<std::string> args) {
    // The program name takes the place of argv[0]. It has to go in before any pointer is taken
    // below, because inserting can move the strings and leave earlier pointers dangling.
    args.insert(args.begin(), "talvor");
    std::vector<char*> argv;
    // The pointers lead into args itself, since argv needs writable characters. Both vectors end
    // with this function, so the options returned must not point into them.
    for (std::string& a : args) argv.push_back(a.data());
    // C promises that argv[argc] is null. The count passed below is that of args, program name
    // included, so this extra entry is not counted.
    argv.push_back(nullptr);
    parsed p;
    // The day is handed in instead of read from the clock, so that today, yesterday, this and last
    // give the same dates whenever the tests run. The day after a leap day makes yesterday
    // 02-29-2024.
    p.error = parse_options(static_cast<int>(args.size()), argv.data(), p.opts, *parse_day("03-01-2024"));
    return p;
}

using request = options::request;

TEST(Options, OperandsAndRequests) {
    struct example {
        std::vector<std::string> args;
        // Stays run unless the line asks for help or the version.
        request what;
        std::vector<std::string> operands;
    } examples[] = {
        {{}, request::run, {}},
        {{"logs", "out"}, request::run, {"logs", "out"}},
        {{"logs", "out", "extra"}, request::run, {"logs", "out", "extra"}},
        {{"-", "out"}, request::run, {"-", "out"}},  // a lone dash is an operand
        {{"--", "--help", "-x"}, request::run, {"--help", "-x"}},
        {{"logs", "--", "--version"}, request::run, {"logs", "--version"}},
        {{"--help"}, request::help, {}},
        {{"--he"}, request::help, {}},  // a long option may be cut short while it stays unique
        {{"-h"}, request::help, {}},
        {{"logs", "-h", "out"}, request::help, {}},
        {{"--", "-h", "out"}, request::run, {"-h", "out"}},
        {{"logs", "out", "--help"}, request::help, {}},
        {{"--version", "--help"}, request::version, {}},  // the first one answers
        {{"--help", "--no-such-option"}, request::help, {}},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        parsed p = parse(e.args);
        // This holds even for --help followed by --no-such-option: the request is answered before
        // the unknown option can be refused.
        EXPECT_EQ(p.error, "");
        EXPECT_EQ(p.opts.what, e.what);
        // A request for help or the version leaves no operands, even those typed before it: "logs
        // -h out" gives none. After a -- the same -h is an ordinary operand, and the -- itself is
        // dropped.
        EXPECT_EQ(p.opts.operands, e.operands);
    }
}

TEST(Options, OutputFiles) {
    struct example {
        std::vector<std::string> args;
        std::string html;
        std::string json;
        // These two have defaults so that rows about the page and the record can stop after json;
        // they then expect no report and no tables.
        std::string report = {}, csv = {};
    } examples[] = {
        {{"--html", "page.html", "logs", "out"}, "page.html", ""},
        {{"logs", "--html=page.html", "out"}, "page.html", ""},
        {{"--html", "--help", "logs", "out"}, "--help", ""},  // a value is taken as it stands
        {{"--html", "a.html", "--html", "b.html", "logs", "out"}, "b.html", ""},  // the last one counts
        {{"--json", "-", "logs", "--html", "p", "out"}, "p", "-"},
        {{"--json=r.json", "logs", "out"}, "", "r.json"},
        {{"logs", "out"}, "", ""},
        {{"--report", "month.html", "--csv=tables", "logs", "out"}, "", "", "month.html", "tables"},
        {{"logs", "out", "--csv", "-"}, "", "", "", "-"},  // a directory named "-"
    };
    for (const example& e : examples) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        parsed p = parse(e.args);
        EXPECT_EQ(p.error, "");
        // Outputs are looked up by the option's name without its dashes; an empty name means that
        // the option was not given.
        EXPECT_EQ(output_named(p.opts, "html"), e.html);
        EXPECT_EQ(output_named(p.opts, "json"), e.json);
        EXPECT_EQ(output_named(p.opts, "report"), e.report);
        EXPECT_EQ(output_named(p.opts, "csv"), e.csv);
        // Only --report and --csv make a run a reporting one; --html or --json alone does not.
        EXPECT_EQ(p.opts.reporting(), !e.report.empty() || !e.csv.empty());
        // Each row types the same two operands, in varying places among the options. A value taken
        // for an operand, such as the - of --json, would show up here as an extra entry.
        EXPECT_EQ(p.opts.operands, (std::vector<std::string>{"logs", "out"}));
    }
}

TEST(Options, DateWindow) {
    struct example {
        std::vector<std::string> args;
        const char* since;  // as format_day writes it, nullptr for none
        const char* until;
        // 0 stands for no --days; it cannot be mistaken for a typed value, as --days 0 is refused.
        int days;
    } examples[] = {
        {{"logs", "out"}, nullptr, nullptr, 0},
        {{"--since", "10-01-93", "logs", "out"}, "10-01-1993", nullptr, 0},
        {{"--until=10-31-1993", "logs", "out"}, nullptr, "10-31-1993", 0},
        {{"--since", "1/2/00", "--until", "1/2/00", "logs", "out"}, "01-02-2000", "01-02-2000", 0},
        {{"--days", "7", "logs", "out"}, nullptr, nullptr, 7},
        {{"--days=100000", "logs", "out"}, nullptr, nullptr, 100000},
        // ISO 8601 dates, and days and months of the clock (today is 03-01-2024 here).
        {{"--since", "1993-10-01", "--until=1993-10-31"}, "10-01-1993", "10-31-1993", 0},
        {{"--since", "today"}, "03-01-2024", nullptr, 0},
        {{"--since", "yesterday", "--until", "yesterday"}, "02-29-2024", "02-29-2024", 0},
        {{"--month", "this"}, "03-01-2024", "03-31-2024", 0},
        {{"--month", "last"}, "02-01-2024", "02-29-2024", 0},
        {{"--month=1999-12"}, "12-01-1999", "12-31-1999", 0},
        {{"--month", "2100-02"}, "02-01-2100", "02-28-2100", 0},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        parsed p = parse(e.args);
        // A refused row ends the test here, leaving the rows after it unrun, because the window of
        // a failed parse says nothing.
        ASSERT_EQ(p.error, "");
        const date_window& w = p.opts.dates;
        // Comparing the written form shows how short years were read: 10-01-93 comes back as
        // 10-01-1993 and 1/2/00 as 01-02-2000. The word none replaces a missing date on both
        // sides, so neither an empty date nor a null pointer is ever read.
        EXPECT_EQ(w.since ? format_day(*w.since) : "none", e.since ? e.since : "none");
        // A month arrives as its first and last day. With the fixed day, last runs from 02-01-2024
        // to 02-29-2024, while 2100-02 ends on the 28th, since 2100 is not a leap year.
        EXPECT_EQ(w.until ? format_day(*w.until) : "none", e.until ? e.until : "none");
        // The parser keeps --days as a bare number and sets neither date from it.
        EXPECT_EQ(w.days, e.days);
        // One of the three is enough for the window to count as given; a null date and 0 days
        // count as absent.
        EXPECT_EQ(w.given(), e.since || e.until || e.days);
    }
}

TEST(Options, BadOptionsNameWhatWasTyped) {
    struct example {
        std::vector<std::string> args;
        // The whole message is pinned. Of a group of short options only the offending letter is
        // named (-qx gives '-q'), and of --bogus=1 only the part before the equals sign. Typed
        // text is quoted as a shell would take it: a control character gets its own $'...' piece,
        // so a lone line feed becomes ''$'\n', and the byte 9b appears in octal as \233. A text
        // with an apostrophe goes into double quotes.
        std::string error;
    } examples[] = {
        {{"-x", "logs", "out"}, "talvor: unknown option '-x'"},
        {{"logs", "-qx", "out"}, "talvor: unknown option '-q'"},
        {{"--helpx", "out"}, "talvor: unknown or ambiguous option '--helpx'"},
        {{"--bogus=1", "logs", "out"}, "talvor: unknown or ambiguous option '--bogus'"},
        {{"--help=yes"}, "talvor: option '--help' takes no value"},
        {{"--version=2"}, "talvor: option '--version' takes no value"},
        {{"logs", "out", "--html"}, "talvor: option '--html' requires a value"},
        {{"--html=", "logs", "out"}, "talvor: option '--html' needs the name of a file"},
        {{"--html", "-", "logs", "out"}, "talvor: option '--html' needs the name of a file"},
        {{"--report=", "logs", "out"}, "talvor: option '--report' needs the name of a file, or - for standard output"},
        {{"--json", "-", "--report", "-", "logs", "out"},
         "talvor: options '--json' and '--report' cannot both be - (standard output carries one of them)"},
        {{"--csv=", "logs", "out"}, "talvor: option '--csv' needs the name of a directory"},
        {{"logs", "out", "--csv"}, "talvor: option '--csv' requires a value"},
        {{"--json=", "logs", "out"}, "talvor: option '--json' needs the name of a file, or - for standard output"},
        {{"logs", "out", "--json"}, "talvor: option '--json' requires a value"},
        {{"--since", "13-01-93", "logs", "out"},
         "talvor: option '--since' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not '13-01-93'"},
        {{"--until", "02-29-93"},
         "talvor: option '--until' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not '02-29-93'"},
        {{"--until", "10-01-93 "},
         "talvor: option '--until' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not '10-01-93 '"},
        {{"--since", "Yesterday"},
         "talvor: option '--since' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not 'Yesterday'"},
        {{"--since", "1993-2-01"},
         "talvor: option '--since' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not '1993-2-01'"},
        {{"--until", "1993-02-29"},
         "talvor: option '--until' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not '1993-02-29'"},
        {{"--month", "1993-13"}, "talvor: option '--month' takes a month as YYYY-MM, this or last, not '1993-13'"},
        {{"--month", "10-1993"}, "talvor: option '--month' takes a month as YYYY-MM, this or last, not '10-1993'"},
        {{"--charset", "latin1"}, "talvor: option '--charset' takes utf-8, cp437 or ascii, not 'latin1'"},
        {{"--month", "last", "--days", "3"},
         "talvor: option '--month' cannot be given with '--since', '--until' or '--days'"},
        {{"--since", "today", "--month", "this"},
         "talvor: option '--month' cannot be given with '--since', '--until' or '--days'"},
        {{"--days", "0"}, "talvor: option '--days' takes a whole number from 1 to 100000, not '0'"},
        {{"--days", "-1"}, "talvor: option '--days' takes a whole number from 1 to 100000, not '-1'"},
        {{"--days", "100001"}, "talvor: option '--days' takes a whole number from 1 to 100000, not '100001'"},
        {{"--days", "7", "--since", "10-01-93", "logs", "out"},
         "talvor: option '--days' cannot be given with '--since' or '--until'"},
        {{"--since", "11-01-93", "--until", "10-31-93"},
         "talvor: the date of '--since' (11-01-1993) is after that of '--until' (10-31-1993)"},
        {{"logs", "out", "--threads"}, "talvor: option '--threads' requires a value"},
        {{"--threads=0", "logs", "out"}, "talvor: option '--threads' takes a whole number from 1 to 1024, not '0'"},
        {{"--threads", "1025", "logs", "out"},
         "talvor: option '--threads' takes a whole number from 1 to 1024, not '1025'"},
        {{"--threads=-2", "logs", "out"}, "talvor: option '--threads' takes a whole number from 1 to 1024, not '-2'"},
        {{"--threads=4x", "logs", "out"}, "talvor: option '--threads' takes a whole number from 1 to 1024, not '4x'"},
        {{"--threads=", "logs", "out"}, "talvor: option '--threads' takes a whole number from 1 to 1024, not ''"},
        // What was typed is quoted, its controls escaped, so that none reaches the terminal.
        {{"--since=\033]0;pwned\a", "logs", "out"},
         "talvor: option '--since' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not "
         "''$'\\033'']0;pwned'$'\\a'"},
        {{"--days", "7'"}, "talvor: option '--days' takes a whole number from 1 to 100000, not \"7'\""},
        {{"--threads=\n"}, "talvor: option '--threads' takes a whole number from 1 to 1024, not ''$'\\n'"},
        {{"--x\033[2J", "logs", "out"}, "talvor: unknown or ambiguous option '--x'$'\\033''[2J'"},
        {{"--bogus\x9b=1"}, "talvor: unknown or ambiguous option '--bogus'$'\\233'"},
        {{"-\a"}, "talvor: unknown option '-'$'\\a'"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        // Only the message is compared; what a refused line leaves in the options is not fixed by
        // any row.
        EXPECT_EQ(parse(e.args).error, e.error);
    }
}

// --title: any UTF-8 text of 1 to 100 characters (markup too: the page escapes it), no
// control character of C0, DEL or C1, nothing that is not UTF-8; the last one counts.
TEST(Options, Title) {
    // The last character takes two bytes, so a limit counted in bytes would wrongly refuse this
    // title. One more x makes 101 characters, and the message must say 101, not the 102 bytes.
    const std::string hundred = std::string(99, 'x') + "\xC3\xA9";  // 100 characters, 101 bytes
    const struct {
        std::vector<std::string> args;
        std::string title;
        // The rows keep two refusals apart: valid UTF-8 holding a control character, and bytes
        // that are not UTF-8. Among the latter, ED A0 80 would encode the surrogate D800 and F4 90
        // 80 80 the value 110000 (hex), just past the last code point, 10FFFF.
        std::string error;
    } examples[] = {
        {{"logs", "out"}, "", ""},
        {{"--title", "Night Owl BBS", "logs", "out"}, "Night Owl BBS", ""},
        {{"--title=<b>Caf\xC3\xA9 & \"Co\"</b>", "logs", "out"}, "<b>Caf\xC3\xA9 & \"Co\"</b>", ""},
        {{"--title", "\xF0\x9F\x93\x9E \xE2\x82\xAC", "logs", "out"}, "\xF0\x9F\x93\x9E \xE2\x82\xAC", ""},
        {{"--title", "A", "--title", "B", "logs", "out"}, "B", ""},
        {{"--title", hundred, "logs", "out"}, hundred, ""},
        {{"--title", hundred + "x"}, "", "talvor: option '--title' takes a title of 1 to 100 characters, not one of 101"},
        {{"--title="}, "", "talvor: option '--title' takes a title of 1 to 100 characters, not one of 0"},
        {{"--title", "A\tB"}, "",
         "talvor: option '--title' takes no control characters (tabs, line feeds, escapes), not 'A'$'\\t''B'"},
        {{"--title", "A\nB"}, "",
         "talvor: option '--title' takes no control characters (tabs, line feeds, escapes), not 'A'$'\\n''B'"},
        {{"--title", "\033[2J"}, "",
         "talvor: option '--title' takes no control characters (tabs, line feeds, escapes), not ''$'\\033''[2J'"},
        {{"--title", "A\x7F"}, "",
         "talvor: option '--title' takes no control characters (tabs, line feeds, escapes), not 'A'$'\\177'"},
        {{"--title", "A\xC2\x9B"}, "",  // C1: a CSI in UTF-8
         "talvor: option '--title' takes no control characters (tabs, line feeds, escapes), not 'A'$'\\302\\233'"},
        {{"--title", "Caf\xE9"}, "", "talvor: option '--title' takes UTF-8 text, not 'Caf'$'\\351'"},
        {{"--title", "\xC0\xAF"}, "", "talvor: option '--title' takes UTF-8 text, not ''$'\\300\\257'"},  // too long a form
        {{"--title", "\xED\xA0\x80"}, "", "talvor: option '--title' takes UTF-8 text, not ''$'\\355\\240\\200'"},
        {{"--title", "\xE2\x82"}, "", "talvor: option '--title' takes UTF-8 text, not ''$'\\342\\202'"},  // cut short
        {{"--title", "\xF4\x90\x80\x80"}, "", "talvor: option '--title' takes UTF-8 text, not ''$'\\364\\220\\200\\200'"},
    };
    for (const auto& e : examples) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        const parsed p = parse(e.args);
        EXPECT_EQ(p.error, e.error);
        // In the refused rows the empty title is a mere filler, so it is not compared.
        if (e.error.empty()) {
            EXPECT_EQ(p.opts.title, e.title);
        }
    }
}

TEST(Options, Charset) {
    EXPECT_FALSE(parse({"logs", "out"}).opts.charset);  // the locale's
    EXPECT_EQ(parse({"--charset", "cp437", "logs", "out"}).opts.charset, glyph_set::cp437);
    // The name is taken in capitals here, whereas a date word is not: --since Yesterday is
    // refused.
    EXPECT_EQ(parse({"--charset=ASCII", "logs", "out"}).opts.charset, glyph_set::ascii);
    EXPECT_EQ(parse({"--charset", "utf-8", "logs", "out"}).opts.charset, glyph_set::utf8);
}

// The options that take no value: off unless given, given whole or abbreviated,
// anywhere among the operands, and refused with a value.
TEST(Options, Switches) {
    const struct {
        // Written without dashes, because the typed option and the expected message are both built
        // from it.
        const char* name;
        // Works only while no other long option begins with the same letters; adding one that does
        // makes this form ambiguous and fails the row.
        const char* abbreviated;
        // A pointer to member lets one loop read whichever flag the row is about.
        bool options::*member;
    } switches[] = {
        {"keep-if-no-call", "--keep", &options::keep_if_no_call},
        {"anonymous", "--anon", &options::anonymous},
    };
    for (const auto& c : switches) {
        SCOPED_TRACE(c.name);
        // The dots bind before the .* operator, so this reads the flag chosen by c.member out of
        // the fresh options.
        EXPECT_FALSE(parse({"logs", "out"}).opts.*c.member);
        for (const std::string& typed : {std::string("--") + c.name, std::string(c.abbreviated)}) {
            const parsed p = parse({"logs", typed, "out"});
            EXPECT_EQ(p.error, "");
            EXPECT_TRUE(p.opts.*c.member) << typed;
            // The switch stands right before out, which must remain an operand: a switch that took
            // a value would swallow it.
            EXPECT_EQ(p.opts.operands, (std::vector<std::string>{"logs", "out"}));
        }
        EXPECT_EQ(parse({std::string("--") + c.name + "=yes", "logs", "out"}).error,
                  std::string("talvor: option '--") + c.name + "' takes no value");
    }
    // Each sets its own member only.
    const options keep = parse({"--keep-if-no-call", "logs", "out"}).opts;
    // The loop above looks only at the flag of its own row, so a switch that also set the other
    // flag would pass there and is caught here.
    EXPECT_FALSE(keep.anonymous);
    EXPECT_FALSE(parse({"--anonymous", "logs", "out"}).opts.keep_if_no_call);
}

TEST(Options, ThreadCount) {
    struct example {
        std::vector<std::string> args;
        // 0 can mean not given because the option itself accepts only 1 to 1024.
        int threads;
    } examples[] = {
        {{"logs", "out"}, 0},  // not given: the cores this process may run on
        {{"--threads", "1", "logs", "out"}, 1},
        {{"--threads=16", "logs", "out"}, 16},
        {{"--thr=4", "logs", "out"}, 4},
        {{"logs", "out", "--threads", "1024"}, 1024},
        {{"--threads=3", "--threads=5", "logs", "out"}, 5},  // the last one counts
    };
    for (const example& e : examples) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        parsed p = parse(e.args);
        EXPECT_EQ(p.error, "");
        // Of two counts the later one stays: --threads=3 --threads=5 gives 5, neither the first
        // nor the sum.
        EXPECT_EQ(p.opts.threads, e.threads);
        EXPECT_EQ(p.opts.operands, (std::vector<std::string>{"logs", "out"}));
    }
}

}  // namespace
}  // namespace talvor
