#include "driver/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fixed_memory.h"
#include "support/scripted_keys.h"
#include "driver/reason.h"
#include "driver/usage.h"
#include "robustness/run_checks.h"
#include "screen/cell_map.h"
#include "support/cut_log.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::scripted_keys;
using testing::temp_dir;
using testing::write_file;

using testing::fixed_memory;

// One run of the driver on a console whose standard output goes to a file.
struct driver_run {
    temp_dir dir;
    console con;
    int status = -1;
    failure_reason reason;
    std::string later_stdout;

    driver_run() { con.memory = fixed_memory; }

    int run(std::vector<std::string> args) {
        std::string out = dir / "stdout.txt";
        con.stdout_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        options opts;
        EXPECT_EQ(parse_options(static_cast<int>(args.size()), argv.data(), opts), "");
        status = run_talvor(con, opts, &reason, &later_stdout);
        ::close(con.stdout_fd);
        return status;
    }
    std::string standard_output() { return read_file(dir / "stdout.txt"); }
    std::string cell_text(const screen_cell& c) {
        return row_text(con.model, c.row).substr(c.left - 1, c.right - c.left + 1);
    }
};

// The screens of two runs are the same row for row, but for the count of lines read.
void expect_same_screen_but_lines_read(const driver_run& got_run, const driver_run& want_run) {
    for (int row = 1; row <= screen_rows; ++row) {
        std::string got = row_text(got_run.con.model, row), want = row_text(want_run.con.model, row);
        if (row == cells::line_number.row) {
            for (int x = cells::line_number.left; x <= cells::line_number.right; ++x) got[x - 1] = want[x - 1] = ' ';
        }
        EXPECT_EQ(got, want) << "row " << row;
    }
}

TEST(Driver, CommandLineFailures) {
    const std::string hint = usage_hint();
    struct example {
        std::vector<std::string> args;
        std::string message;
        std::string reason;  // on standard error
    } examples[] = {
        {{"talvor"}, "No command line specified!\nExiting...\n",
         "talvor: missing log directory and output base name\n" + hint},
        {{"talvor", "logs"}, "No output file specified!\nExiting...\n",
         "talvor: missing output base name after 'logs'\n" + hint},
        {{"talvor", "/no/such/board", "out"}, "Cannot open: \"/NO/SUCH/BOARD/CALLERS.LOG\"\n",
         "talvor: cannot open '/no/such/board/CALLERS.LOG': No such file or directory\n"},
        // Standard output shows the name in its DOS form, its controls escaped as on standard error.
        {{"talvor", "lo\033[2Jgs"}, "No output file specified!\nExiting...\n",
         "talvor: missing output base name after 'lo'$'\\033''[2Jgs'\n" + hint},
        {{"talvor", "/no/\tboard", "out"}, "Cannot open: \"/NO/\\tBOARD/CALLERS.LOG\"\n",
         "talvor: cannot open '/no/'$'\\t''board/CALLERS.LOG': No such file or directory\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.message);
        driver_run r;
        EXPECT_EQ(r.run(e.args), 255);
        EXPECT_EQ(r.standard_output(), e.message);
        EXPECT_EQ(reason_text(r.reason), e.reason);
        // The message stands under the banner, from column 1 of row 3.
        std::string first_line = e.message.substr(0, e.message.find('\n'));
        EXPECT_EQ(row_text(r.con.model, 3).substr(0, first_line.size()), first_line);
    }
}

// The reason names the file that could not be opened, in its own letter case, and the
// system's reason; the message stays the upper-case name.
TEST(Driver, ALogThatCannotBeOpenedIsNamedAsItIs) {
    struct example {
        const char* what;
        const char* link_target;  // callers.log is a link to this
        const char* reason;
    } examples[] = {
        {"a dangling link", "gone", "No such file or directory"},
        {"a link to itself", "callers.log", "Too many levels of symbolic links"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        driver_run r;
        ASSERT_EQ(::symlink(e.link_target, (r.dir / "callers.log").c_str()), 0);
        EXPECT_EQ(r.run({"talvor", r.dir.str(), r.dir / "OUT"}), 255);
        EXPECT_EQ(r.standard_output(), "Cannot open: \"" + testing::upper(r.dir / "CALLERS.LOG") + "\"\n");
        EXPECT_EQ(reason_text(r.reason), "talvor: cannot open '" + (r.dir / "callers.log") + "': " + e.reason + "\n");
    }
}

TEST(Driver, ExtraArgumentsChangeNothing) {
    driver_run r;
    write_file(r.dir / "CALLERS.LOG", "one\r\ntwo\r\n");
    EXPECT_EQ(r.run({"talvor", r.dir.str(), r.dir / "OUT", "extra", "more"}), 0);
    EXPECT_EQ(r.cell_text(cells::line_number), "2          ");
}

// The progress after the scan is that after the last line read: bytes after it that make
// no line (carriage returns before the end, with or without a window) are not counted
// as read, as the painting after each line would not have counted them.
TEST(Driver, TheLastProgressIsThatAfterTheLastLine) {
    struct example {
        const char* log;
        std::vector<std::string> options;
        const char* percent;
    } examples[] = {
        {"ab\n\r\r\r", {}, " 50%"},
        {"CALLER #1\n\r\r\r\r\r\r\r\r\r\r", {"--since", "01-01-93"}, " 50%"},  // the call put back
        {"ab\r\n", {}, "100%"},
        {"ab\ncd\n\r\r\r\r\r\r\r\r\r\r", {}, " 37%"},
        {"ab\ncd\r\r\r\r", {}, "100%"},  // the last line takes the carriage returns it reads past
        {"\r\r\r\r", {}, "    "},  // no line: nothing painted
    };
    for (const example& e : examples) {
        SCOPED_TRACE(::testing::PrintToString(std::string(e.log)));
        driver_run r;
        write_file(r.dir / "CALLERS.LOG", e.log);
        std::vector<std::string> args = {"talvor"};
        args.insert(args.end(), e.options.begin(), e.options.end());
        args.insert(args.end(), {r.dir.str(), r.dir / "OUT"});
        EXPECT_EQ(r.run(args), 0);
        EXPECT_EQ(r.cell_text(cells::percent).substr(0, 4), e.percent);
    }
}

TEST(Driver, KeysDuringTheScan) {
    const int P = 'P', p = 'p', x = 'x', esc = 27;
    struct example {
        const char* what;
        std::deque<scripted_keys::key_press> keys;
        const char* last_line_shown;  // the line-number cell after the run
        std::size_t keys_left = 0;
    } examples[] = {
        {"no key: every line", {}, "6          "},
        {"a key waiting at the first line stops before it is counted", {{0, x}}, "           "},
        {"a key at the third line", {{2, esc}}, "2          "},
        {"P pauses, the next key resumes", {{1, P}, {1, x}}, "6          "},
        {"p pauses like P, a second P resumes and does not pause", {{1, p}, {1, P}}, "6          "},
        {"a key after the pause stops", {{1, P}, {1, x}, {3, x}}, "3          "},
        {"a two-code key stops with its first code", {{1, 0}, {1, 72}}, "1          ", 1},
        {"in a pause a two-code key resumes, its second code stops at the next line",
         {{1, P}, {1, 0}, {1, 72}}, "2          "},
        {"in a pause a two-code key ending in 80 pauses again", {{1, P}, {1, 0}, {1, 80}, {1, x}},
         "6          "},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        driver_run r;
        scripted_keys keys(e.keys);
        r.con.keys = &keys;
        write_file(r.dir / "CALLERS.LOG", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
        EXPECT_EQ(r.run({"talvor", r.dir.str(), r.dir / "OUT"}), 0);
        EXPECT_EQ(r.cell_text(cells::line_number), e.last_line_shown);
        EXPECT_EQ(keys.script.size(), e.keys_left);
    }
}

// With --keep-if-no-call and no call counted, row 24 says the display files were kept
// instead of showing them written; the rest of the finished screen is as without it.
TEST(Driver, TheScreenOfARunThatKeepsTheEarlierFiles) {
    driver_run kept, zeros;
    write_file(kept.dir / "CALLERS.LOG", "no call\r\n");
    write_file(zeros.dir / "CALLERS.LOG", "no call\r\n");
    ASSERT_EQ(kept.run({"talvor", "--keep-if-no-call", kept.dir.str(), kept.dir / "OUT"}), 0);
    ASSERT_EQ(zeros.run({"talvor", zeros.dir.str(), zeros.dir / "OUT"}), 0);
    EXPECT_FALSE(std::filesystem::exists(kept.dir / "OUT.BBS"));
    EXPECT_TRUE(std::filesystem::exists(zeros.dir / "OUT.BBS"));
    EXPECT_EQ(row_text(kept.con.model, 24).substr(0, 40), "Kept displays:    no call counted Done! ");
    EXPECT_EQ(row_text(zeros.con.model, 24).substr(0, 24), "Writing displays: \xdb\xdb\xdb\xdb\xdb\xdb");
    for (int row = 1; row < 24; ++row) EXPECT_EQ(row_text(kept.con.model, row), row_text(zeros.con.model, row)) << row;
    EXPECT_EQ(kept.standard_output(), "");
}

// The JSON record says how the scan ended and what it read, in a file or, with "-", as
// what is left for standard output after the run.
TEST(Driver, JsonRecordOfAScanStoppedByAKey) {
    struct example {
        std::deque<scripted_keys::key_press> keys;
        int lines_read;
        bool stopped;
    } examples[] = {{{}, 6, false}, {{{2, 'x'}}, 2, true}, {{{0, 'x'}}, 0, true}, {{{1, 'P'}, {1, 'x'}}, 6, false}};
    for (const example& e : examples) {
        for (bool to_stdout : {false, true}) {
            SCOPED_TRACE(std::to_string(e.lines_read) + (to_stdout ? " on standard output" : " in a file"));
            driver_run r;
            scripted_keys keys(e.keys);
            r.con.keys = &keys;
            write_file(r.dir / "callers.log", "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
            const std::string json_file = to_stdout ? "-" : r.dir / "record.json";
            ASSERT_EQ(r.run({"talvor", "--json", json_file, r.dir.str(), r.dir / "OUT"}), 0);
            const std::string text = to_stdout ? r.later_stdout : read_file(json_file);
            EXPECT_EQ(to_stdout ? read_file(r.dir / "record.json") : r.later_stdout, "");
            const nlohmann::json j = nlohmann::json::parse(text);
            EXPECT_EQ(j.at("log").at("lines_read"), e.lines_read);
            EXPECT_EQ(j.at("log").at("stopped_by_key"), e.stopped);
            EXPECT_EQ(j.at("log").at("path"), r.dir / "callers.log");  // the name found
        }
    }
}

// A run that fails leaves no record anywhere.
TEST(Driver, NoJsonRecordFromAFailedRun) {
    driver_run r;
    write_file(r.dir / "CALLERS.LOG", "a\r\n");
    EXPECT_EQ(r.run({"talvor", "--json", "-", r.dir.str(), r.dir / "no/such/OUT"}), 255);
    EXPECT_EQ(r.later_stdout, "");
}

// A date window puts the record back where a call turns out to lie outside it; the
// screen then shows the values the record holds, with no trace of the larger ones it
// showed meanwhile (99 written over 100 would read 990).
TEST(Driver, ScreenAfterACallOutsideTheWindow) {
    std::string log;
    for (int n = 1; n <= 99; ++n) log += "CALLER #" + std::to_string(n) + "\r\nA B called at 12:00:00 on 10-01-93\r\n";
    const std::string inside = log;
    log += "CALLER #100000\r\nUploaded X\r\nA B called at 12:00:00 on 11-05-93\r\nDownloaded X\r\n";
    driver_run r;
    // A pause on the date line of the call outside: the screen is painted with its first
    // two lines counted.
    scripted_keys keys({{200, 'P'}, {200, ' '}});
    r.con.keys = &keys;
    write_file(r.dir / "CALLERS.LOG", log);
    ASSERT_EQ(r.run({"talvor", "--until", "10-31-93", r.dir.str(), r.dir / "OUT"}), 0);
    EXPECT_TRUE(keys.script.empty());
    EXPECT_EQ(r.cell_text(cells::callers), "99    ");
    EXPECT_EQ(r.cell_text(cells::caller_number).substr(0, 8), "99      ");
    EXPECT_EQ(r.cell_text(cells::last_date).substr(0, 8), "10-01-93");
    EXPECT_EQ(r.cell_text(cells::line_number).substr(0, 4), "202 ");
    // The screen is that of a run over the calls inside (the uploads cell blank again, the
    // label it reaches into whole), but for the lines read.
    driver_run cut;
    write_file(cut.dir / "CALLERS.LOG", inside);
    ASSERT_EQ(cut.run({"talvor", cut.dir.str(), cut.dir / "OUT"}), 0);
    expect_same_screen_but_lines_read(r, cut);
}

// The final screen of a window over a generated log, painted at many points on the way
// (each pause paints it), against that of a run over the log cut to the window by hand.
TEST(Driver, ScreenOfAWindowIsThatOfTheLogCutToIt) {
    driver_run gen;
    const std::string command = std::string("'") + TALVOR_LOG_MAKER +
                                "' --seed 7 --size 200K --start 12-01-93 --days 60 -o '" + gen.dir / "gen.log'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string log = read_file(gen.dir / "gen.log");
    using namespace std::chrono;
    const std::string inside = testing::cut_log(log, sys_days(1993y / 12 / 20), sys_days(1994y / 1 / 10));

    driver_run r;
    std::deque<scripted_keys::key_press> pauses;
    for (int poll = 5; poll < 6000; poll += 7) {
        pauses.push_back({poll, 'P'});
        pauses.push_back({poll, ' '});
    }
    scripted_keys keys(pauses);
    r.con.keys = &keys;
    write_file(r.dir / "CALLERS.LOG", log);
    ASSERT_EQ(r.run({"talvor", "--since", "12-20-93", "--until", "01-10-94", r.dir.str(), r.dir / "OUT"}), 0);
    driver_run cut;
    write_file(cut.dir / "CALLERS.LOG", inside);
    ASSERT_EQ(cut.run({"talvor", cut.dir.str(), cut.dir / "OUT"}), 0);
    EXPECT_EQ(read_file(r.dir / "OUT.BBS"), read_file(cut.dir / "OUT.BBS"));
    expect_same_screen_but_lines_read(r, cut);
}

// A key that stops a windowed scan settles the call it stops in: kept when its date put
// it inside, dropped while it has none, as if the log ended there.
TEST(Driver, AKeyStopsAWindowAtACallsEdge) {
    const std::vector<std::string> lines = {
        "CALLER #1", "A B called at 12:00:00 on 10-01-93", "Downloaded X",
        "CALLER #2", "A B called at 12:00:00 on 10-02-93", "Uploaded Y", "Downloaded Z",
        "CALLER #3", "Downloaded W", "A B called at 12:00:00 on 10-03-93",
    };
    struct example {
        int stop_at;    // the poll (line) the key stops at: that line and the rest are not read
        int kept;       // the lines a run without a window gives the same bulletins for
    } examples[] = {{6, 6}, {9, 7}, {8, 7}, {2, 2}, {1, 0}};
    for (const example& e : examples) {
        SCOPED_TRACE(e.stop_at);
        std::string log, cut;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            log += lines[n] + "\r\n";
            if (static_cast<int>(n) < e.kept) cut += lines[n] + "\r\n";
        }
        driver_run r;
        scripted_keys keys({{e.stop_at, 'x'}});
        r.con.keys = &keys;
        write_file(r.dir / "CALLERS.LOG", log);
        ASSERT_EQ(r.run({"talvor", "--since", "10-01-93", r.dir.str(), r.dir / "OUT"}), 0);
        driver_run plain;
        write_file(plain.dir / "CALLERS.LOG", cut);
        ASSERT_EQ(plain.run({"talvor", plain.dir.str(), plain.dir / "OUT"}), 0);
        EXPECT_EQ(read_file(r.dir / "OUT.BBS"), read_file(plain.dir / "OUT.BBS"));
    }
}

}  // namespace
}  // namespace talvor
