// The extra files of the real program on the sample log: the web page.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include <regex>

#include "support/page_check.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::run_binary;
using testing::temp_dir;
using testing::write_file;

// Passed in single quotes within the argument strings, so a source path with spaces stays one
// operand. It names a directory, in which the program finds CALLERS.LOG.
const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";

// Two runs in separate directories, both writing to B: the first with --html, the second without,
// so that the display files and standard output can be compared byte for byte.
TEST(ReportFiles, WebPageOfTheSampleLog) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--html page.html '" + examples + "' B").status, 0) << read_file(dir / "stderr.txt");
    // An empty string means that the checker found no fault; any other text appears in the failure
    // message.
    EXPECT_EQ(testing::check_page(dir, dir / "page.html", dir / "B"), "");
    EXPECT_NE(read_file(dir / "page.html").find("<title>Caller statistics from 10-04-93 to 11-03-93</title>"),
              std::string::npos);

    // The display files are those of a run without the option.
    temp_dir plain;
    ASSERT_EQ(run_binary(plain, "'" + examples + "' B").status, 0);
    EXPECT_EQ(read_file(dir / "B.BBS"), read_file(plain / "B.BBS"));
    EXPECT_EQ(read_file(dir / "B.CLR"), read_file(plain / "B.CLR"));
    EXPECT_EQ(read_file(dir / "stdout.txt"), read_file(plain / "stdout.txt"));
}

// The number after " <label>: " in the bulletin text, as the bulletin shows it.
long long shown_number(const std::string& bulletin, const std::string& label) {
    // The space before the label keeps it from matching the tail of a longer word, and the colon
    // and space after it must follow directly. The first match in the bulletin is the one used.
    const std::size_t at = bulletin.find(" " + label + ": ");
    // A label that is missing gives a number no count should equal, so the comparison fails under
    // that label and the loop goes on to the others.
    if (at == std::string::npos) return -999999;
    // The 3 skips the leading space, the colon and the space after it: for " Local: 12" the label
    // has 5 characters, so reading starts 8 past the match, at "12". stoll passes over padding
    // blanks and stops at the first character that is no digit.
    return std::stoll(bulletin.substr(at + label.size() + 3));
}

// The record as JSON, in a file and on standard output, against the bulletin of the same
// run: every number the bulletin shows is the JSON's.
// What the program writes on standard output for `arguments`.
std::string read_file_of_command(const temp_dir& dir, const std::string& arguments) {
    // The exit status is dropped here, so a failed run shows only as text that differs from what
    // the caller expects.
    return run_binary(dir, arguments).out;
}

TEST(ReportFiles, JsonRecordOfTheSampleLog) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--json record.json '" + examples + "' B").status, 0) << read_file(dir / "stderr.txt");
    // Python's parser is a second opinion on the syntax, independent of the library that reads the
    // record below.
    EXPECT_EQ(std::system(("python3 -m json.tool '" + dir / "record.json" + "' >/dev/null").c_str()), 0);
    const std::string text = read_file(dir / "record.json");
    const nlohmann::json j = nlohmann::json::parse(text);
    const std::string bulletin = read_file(dir / "B.BBS");

    // Each pair is a label exactly as the bulletin spells it and the JSON pointer to the same
    // number in the record. The loops below add the numbered and lettered entries.
    std::vector<std::pair<std::string, std::string>> shown = {
        {"Callers", "/calls/callers"},       {"Local", "/calls/local_logons"},
        {"Uploads", "/general/uploads"},     {"Messages left", "/general/messages_left"},
        {"Bulltns Read", "/general/bulletins_read"}, {"Invalid PW", "/general/invalid_pw"},
        {"Downloads", "/general/downloads"}, {"Deleted msgs", "/general/deleted_msgs"},
        {"Used ANSI", "/general/used_ansi"}, {"Changed PW", "/general/changed_pw"},
        {"Ext Xfers", "/general/ext_xfers"}, {"Comments", "/general/comments"},
        {"Node chats", "/general/node_chats"}, {"Chngd phone#", "/general/phone_changes"},
        {"New callers", "/general/new_callers"}, {"Sysop paged", "/general/sysop_pages"},
        {"Error Corr", "/general/error_corr"}, {"Sleep Timeout", "/general/sleep_timeouts"},
        {"Avg calls per day", "/per_day/calls"}, {"Avg D/Ls per day", "/per_day/downloads"},
        {"Avg doors per day", "/per_day/doors"}, {"Doors run", "/doors/doors_run"},
        {"Bad return", "/doors/bad_returns"}, {"LAKOTA", "/doors/lakota_runs"},
        {"SFMl", "/doors/sfmail_runs"},      {"JetMl", "/doors/jetmail_runs"},
    };
    for (int n = 1; n <= 8; ++n) shown.push_back({"Node" + std::to_string(n), "/calls/nodes/" + std::to_string(n)});
    // A speed's label is the bare number. The transfer rates also start with such numbers, but are
    // written " 2400:avg/max" with no space after the colon, so shown_number does not take them
    // for the call counts.
    for (int speed : {300, 1200, 2400, 4800, 9600, 12000, 14400, 16800, 19200, 38400})
        shown.push_back({std::to_string(speed), "/calls/speeds/" + std::to_string(speed)});
    // 24 letters: G and Q are not among them.
    for (char door : std::string("ABCDEFHIJKLMNOPRSTUVWXYZ"))
        shown.push_back({std::string(1, door), "/doors/letters/" + std::string(1, door)});
    // A pointer that leads nowhere makes at() throw, which fails the test at once; a wrong number
    // only fails its own line and the loop continues.
    for (const auto& [label, pointer] : shown)
        EXPECT_EQ(shown_number(bulletin, label), j.at(nlohmann::json::json_pointer(pointer)).get<long long>())
            << label;

    // The matches point into bulletin rather than copying it, so that string must stay alive and
    // unchanged. Every search below overwrites m, so its groups are read before the next one.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bulletin, m, std::regex("data from (\\S*) at (\\S*) to (\\S*) at (\\S*)\r\n")));
    EXPECT_EQ(j.at("first_call").at("date"), m[1].str());
    EXPECT_EQ(j.at("first_call").at("time"), m[2].str());
    EXPECT_EQ(j.at("last_call").at("date"), m[3].str());
    EXPECT_EQ(j.at("last_call").at("time"), m[4].str());
    ASSERT_TRUE(std::regex_search(bulletin, m, std::regex("Door (.), (\\d+) uses!")));
    EXPECT_EQ(j.at("doors").at("top_door").at("letter"), m[1].str());
    // The record holds a number here, and JSON equality tells numbers from strings, so the matched
    // text is converted first.
    EXPECT_EQ(j.at("doors").at("top_door").at("runs"), std::stoi(m[2].str()));
    // For " 2400:231/240" the groups give an average of 231 and a maximum of 240.
    for (const char* rate : {"1200", "2400", "9600", "14400"}) {
        ASSERT_TRUE(std::regex_search(bulletin, m, std::regex(std::string(" ") + rate + ":(\\d+)/(\\d+)")));
        EXPECT_EQ(j.at("transfer_rates").at(rate).at("average"), std::stoul(m[1].str())) << rate;
        EXPECT_EQ(j.at("transfer_rates").at(rate).at("max"), std::stoul(m[2].str())) << rate;
        // The line matched above shows no sample count, so the test asks only that there was at
        // least one transfer behind the figures.
        EXPECT_GT(j.at("transfer_rates").at(rate).at("samples"), 0) << rate;
    }
    EXPECT_EQ(j.at("log").at("path"), examples + "/CALLERS.LOG");
    EXPECT_EQ(j.at("log").at("lines_read"), 5693);  // the sample's line number at the end
    EXPECT_EQ(j.at("log").at("stopped_by_key"), false);
    EXPECT_EQ(j.at("caller_number"), "15010");
    // The difference between the dates, not a count of both ends: 27 days from October 4 to 31,
    // then 3 in November.
    EXPECT_EQ(j.at("day_span"), 30);
    // What format 2 adds: the dates in ISO 8601, the exact averages, the program and the time.
    EXPECT_EQ(j.at("format_version"), 3);
    EXPECT_EQ(j.at("first_call").at("iso"), "1993-10-04T14:49:37");
    EXPECT_EQ(j.at("last_call").at("iso"), "1993-11-03T23:26:14");
    // 414 calls over 30 days are 13.8 a day, and 561 downloads are 18.7. The averages without
    // "exact" were compared with the bulletin above.
    EXPECT_DOUBLE_EQ(j.at("per_day").at("exact").at("calls").get<double>(), 414.0 / 30);
    EXPECT_DOUBLE_EQ(j.at("per_day").at("exact").at("downloads").get<double>(), 561.0 / 30);
    EXPECT_EQ(j.at("program").at("name"), "talvor");
    // The version is taken from the record and compared with the program's own answer, so a new
    // version number needs no change here.
    EXPECT_EQ("talvor " + j.at("program").at("version").get<std::string>() + "\n",
              read_file_of_command(dir, "--version"));
    // The time differs from run to run, so only its form is checked: UTC, to the second, with
    // nothing before or after.
    EXPECT_TRUE(std::regex_match(j.at("generated_at").get<std::string>(),
                                 std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]Z")));

    // "-": the same record on standard output (but for the time it was written), and the
    // bulletins are the same as ever.
    temp_dir piped;
    ASSERT_EQ(run_binary(piped, "--json - '" + examples + "' B").status, 0);
    const std::string out = read_file(piped / "stdout.txt");
    // from_file is a copy, so removing the time from it leaves j whole.
    nlohmann::json from_stdout = nlohmann::json::parse(out.substr(out.find('{'))), from_file = j;
    from_stdout.erase("generated_at");
    from_file.erase("generated_at");
    EXPECT_EQ(from_stdout, from_file);
    EXPECT_EQ(std::system(("python3 -m json.tool '" + piped / "stdout.txt" + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(read_file(piped / "B.BBS"), bulletin);
}

// Records of runs of every kind match the documented schema (doc/record.schema.json), and
// the check would see a record that does not.
TEST(ReportFiles, JsonRecordsMatchTheirSchema) {
    temp_dir dir;
    write_file(dir / "empty.log", "");
    // The runs share the csv directory and the B files, which later runs may overwrite; each JSON
    // name is different, since those files are checked together afterwards.
    const std::string runs[] = {
        "--json whole.json '" + examples + "' B",
        "--json window.json --since 10-10-93 --until 1993-10-20 '" + examples + "' B",
        "--json days.json --days 3 '" + examples + "' B",
        "--json empty.json empty.log B",
        "--csv csv --json report.json '" + examples + "' B",
        "--csv csv --json report_window.json --days 3 '" + examples + "' B",
        "--csv csv --json report_empty.json empty.log B",
        "--csv csv --title 'Night Owl' --json report_title.json --month 1993-10 '" + examples + "' B",
    };
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    for (const std::string& run : runs) ASSERT_EQ(run_binary(dir, run).status, 0) << run;
    nlohmann::json broken = nlohmann::json::parse(read_file(dir / "whole.json"));
    // top_door is an object with a letter and a count in a proper record, so a bare number breaks
    // the schema.
    broken["doors"]["top_door"] = 5;
    write_file(dir / "broken.json", broken.dump());
    const std::string check = std::string("python3 '") + TALVOR_SOURCE_DIR + "/tests/support/check_json_schema.py' '" +
                              TALVOR_SOURCE_DIR + "/doc/record.schema.json' ";
    const int status = std::system((check + "'" + dir / "whole.json" + "' '" + dir / "window.json" + "' '" +
                                    dir / "days.json" + "' '" + dir / "empty.json" + "' '" + dir / "report.json" +
                                    "' '" + dir / "report_window.json" + "' '" + dir / "report_empty.json" + "' '" +
                                    dir / "report_title.json" + "'")
                                       .c_str());
    // system() returns a wait status, not the exit code itself, so the macros must take it apart
    // before the comparison with 77. The skip leaves the test here, so the broken records are not
    // tried either.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "python3-jsonschema is not installed";
    EXPECT_EQ(status, 0);
    EXPECT_NE(std::system((check + "'" + dir / "broken.json" + "' 2>/dev/null").c_str()), 0);
    // It starts from a record checked above, so the one added entry is what the checker has to
    // refuse.
    nlohmann::json broken_report = nlohmann::json::parse(read_file(dir / "report.json"));
    broken_report["report"]["hours"].push_back(1);  // 25 hours
    write_file(dir / "broken_report.json", broken_report.dump());
    EXPECT_NE(std::system((check + "'" + dir / "broken_report.json" + "' 2>/dev/null").c_str()), 0);
}

// A log whose calls fall on one day, and one with no dated call at all: the record's
// day span is settled to 1 before anything is written, so the JSON record carries 1 and
// its averages, like the bulletin's, are the counts themselves. A span of two days
// beside them shows that the averages do divide.
TEST(ReportFiles, JsonDaySpanOfLogsOfOneDayOrNone) {
    // The totals divide evenly by the span, so rounding plays no part: in the last case 2 calls
    // and 4 downloads over 2 days give 1 and 2. March 15 to 17 counts as 2 days, while two calls
    // on one day, a difference of 0, count as 1.
    const struct {
        const char* what;
        const char* log;
        int day_span;
        int calls_per_day;
        int downloads_per_day;
    } cases[] = {
        {"one day",
         "CALLER #1\r\nAnn Lee called at 09:00:00 on 03-15-93\r\nDownloaded A.ZIP\r\nDownloaded B.ZIP\r\n"
         "CALLER #2\r\nBo Ray called at 21:30:00 on 03-15-93\r\nDownloaded C.ZIP\r\n",
         1, 2, 3},
        {"no dated call", "CALLER #1\r\nDownloaded A.ZIP\r\nDownloaded B.ZIP\r\n", 1, 1, 2},
        {"two days",
         "CALLER #1\r\nAnn Lee called at 09:00:00 on 03-15-93\r\nDownloaded A.ZIP\r\n"
         "CALLER #2\r\nBo Ray called at 21:30:00 on 03-17-93\r\nDownloaded C.ZIP\r\nDownloaded D.ZIP\r\n"
         "Downloaded E.ZIP\r\n",
         2, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so no log, record or bulletin of the case before can be
        // read by mistake.
        temp_dir dir;
        testing::write_file(dir / "CALLERS.LOG", c.log);
        ASSERT_EQ(run_binary(dir, "--json record.json CALLERS.LOG B").status, 0) << read_file(dir / "stderr.txt");
        const nlohmann::json j = nlohmann::json::parse(read_file(dir / "record.json"));
        EXPECT_EQ(j.at("day_span"), c.day_span);
        EXPECT_EQ(j.at("per_day").at("calls"), c.calls_per_day);
        EXPECT_EQ(j.at("per_day").at("downloads"), c.downloads_per_day);
        const std::string bulletin = read_file(dir / "B.BBS");
        // Record and bulletin are each held to the expected figure, so an error common to both
        // would still be seen.
        EXPECT_EQ(shown_number(bulletin, "Avg calls per day"), c.calls_per_day);
        EXPECT_EQ(shown_number(bulletin, "Avg D/Ls per day"), c.downloads_per_day);
    }
}

}  // namespace
}  // namespace talvor
