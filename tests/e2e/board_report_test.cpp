// The board's report of the real program: its series agree with the record of the same
// run, the CSV files read back give the JSON's figures, threads give one thread's
// series, and the report's files join the output set all or none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using nlohmann::json;
using testing::binary_run;
using testing::read_file;
using testing::run_binary;
using testing::temp_dir;
using testing::write_file;

const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";
const std::string csv_check = std::string("python3 '") + TALVOR_SOURCE_DIR + "/tests/support/check_report_csv.py' ";

std::int64_t sum(const json& rows, const char* key) {
    std::int64_t total = 0;
    for (const json& row : rows) total += row.at(key).get<std::int64_t>();
    return total;
}

TEST(BoardReport, SampleSeriesAddUpToTheRecord) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    ASSERT_EQ(run_binary(dir, "--csv csv --json record.json '" + examples + "' B").status, 0);
    const json j = json::parse(read_file(dir / "record.json"));
    const json& r = j.at("report");
    EXPECT_EQ(r.at("first_day"), "1993-10-04");
    EXPECT_EQ(r.at("last_day"), "1993-11-03");
    EXPECT_EQ(r.at("days").size(), 31u);
    // Every call, download, upload, door and new user of the record is on a day, undated or
    // before the first call; node and speed counts are those of the bulletin's.
    const json& days = r.at("days");
    auto total = [&](const char* key) {
        return sum(days, key) + r.at("undated").at(key).get<std::int64_t>() +
               r.at("before_first_call").at(key).get<std::int64_t>();
    };
    EXPECT_EQ(total("calls"), j.at("calls").at("callers"));
    EXPECT_EQ(total("downloads"), j.at("general").at("downloads"));
    EXPECT_EQ(total("uploads"), j.at("general").at("uploads"));
    EXPECT_EQ(total("new_users"), j.at("general").at("new_callers"));
    EXPECT_EQ(total("messages"), j.at("general").at("messages_left"));
    EXPECT_EQ(total("doors"), j.at("doors").at("doors_run"));
    EXPECT_EQ(total("bad_returns"), j.at("doors").at("bad_returns"));
    for (int node = 1; node <= 8; ++node) {
        std::int64_t calls = r.at("undated").at("nodes").at(node).get<std::int64_t>();
        for (const json& day : days) calls += day.at("nodes").at(node).get<std::int64_t>();
        EXPECT_EQ(calls, j.at("calls").at("nodes").at(std::to_string(node))) << "node " << node;
    }
    for (const json& speed : r.at("speeds")) {
        const std::string s = speed.at("speed").get<std::string>();
        if (j.at("calls").at("speeds").contains(s)) {
            EXPECT_EQ(speed.at("connects"), j.at("calls").at("speeds").at(s));
        }
    }
    EXPECT_EQ(r.at("local_logons"), j.at("calls").at("local_logons"));
    std::int64_t hours = 0;
    for (const json& h : r.at("hours")) hours += h.get<std::int64_t>();
    EXPECT_EQ(hours, j.at("calls").at("callers"));  // every call of the sample has a real time
    for (const char* rate : {"1200", "2400", "9600", "14400"})
        EXPECT_EQ(sum(r.at("transfer_rates").at(rate), "samples"), j.at("transfer_rates").at(rate).at("samples"))
            << rate;
    for (const auto& [letter, runs] : j.at("doors").at("letters").items()) {
        std::int64_t by_month = r.at("doors").at("undated").at("letters").at(letter).get<std::int64_t>();
        for (const json& month : r.at("doors").at("months")) by_month += month.at("letters").at(letter).get<std::int64_t>();
        EXPECT_EQ(by_month, runs) << letter;
    }
    EXPECT_EQ(r.at("callers").at("top").size(), 20u);
    EXPECT_GT(r.at("callers").at("distinct"), 20);

    // The CSV files read back by Python's csv module: the same figures; and a file changed
    // by one figure is seen.
    EXPECT_EQ(std::system((csv_check + "'" + dir / "record.json" + "' '" + dir / "csv" + "'").c_str()), 0);
    std::string days_csv = read_file(dir / "csv/days.csv");
    days_csv.replace(days_csv.find("\r\n1993-10-04,9,"), 15, "\r\n1993-10-04,8,");
    write_file(dir / "csv/days.csv", days_csv);
    EXPECT_NE(std::system((csv_check + "'" + dir / "record.json" + "' '" + dir / "csv" + "' >/dev/null").c_str()), 0);

    // Without a report output: the same bulletins and messages, and no report member.
    temp_dir plain;
    ASSERT_EQ(run_binary(plain, "--json record.json '" + examples + "' B").status, 0);
    EXPECT_EQ(read_file(plain / "B.BBS"), read_file(dir / "B.BBS"));
    EXPECT_EQ(read_file(plain / "B.CLR"), read_file(dir / "B.CLR"));
    EXPECT_EQ(read_file(plain / "stdout.txt"), read_file(dir / "stdout.txt"));
    json without = json::parse(read_file(plain / "record.json")), with = j;
    EXPECT_FALSE(without.contains("report"));
    for (json* record : {&without, &with}) record->erase("generated_at");
    with.erase("report");
    EXPECT_EQ(with, without);
}

TEST(BoardReport, ThreadsGiveTheSeriesOfOneThread) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, std::string("'") + TALVOR_LOG_MAKER + "' --seed 7 --size 6M --days 40 -o gen.log"), 0);
    json reports[3];
    const char* threads[] = {"--threads 1", "--threads 5", ""};
    for (int k = 0; k < 3; ++k) {
        const std::string name = "R" + std::to_string(k);
        ASSERT_EQ(testing::shell(dir, "mkdir " + name), 0);
        ASSERT_EQ(run_binary(dir, std::string(threads[k]) + " --csv " + name + " --json " + name + ".json gen.log " + name)
                      .status,
                  0);
        reports[k] = json::parse(read_file(dir / (name + ".json"))).at("report");
        EXPECT_EQ(read_file(dir / (name + "/callers.csv")), read_file(dir / "R0/callers.csv"));
        EXPECT_EQ(read_file(dir / (name + "/files.csv")), read_file(dir / "R0/files.csv"));
    }
    EXPECT_GT(reports[0].at("days").size(), 30u);
    EXPECT_EQ(reports[1], reports[0]);
    EXPECT_EQ(reports[2], reports[0]);
}

// Through a date window, on a log where many calls begin on their date line
// ("CALLER #2 BEN called at ...") and some dates are no real dates: every call the
// window keeps is in the series, whether the call after it is kept or not, and threads
// (whose chunks begin at such calls) give one thread's series.
TEST(BoardReport, WindowedSeriesKeepEveryCallTheRecordKeeps) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, std::string("'") + TALVOR_LOG_MAKER + "' --seed 11 --size 3M --days 200 -o gen.log"),
              0);
    // Every second call's first two lines joined; every third call's date made 13-02-93.
    ASSERT_EQ(testing::shell(dir, "awk 'BEGIN { RS = ORS = \"\\r\\n\" }"
                                  " /^CALLER #/ { n++; c = $0; getline d; if (n % 3 == 0) sub(/on [0-9-]+/, \"on 13-02-93\", d);"
                                  " print (n % 2 == 0 ? c \" \" d : c ORS d); next } { print }' gen.log >CALLERS.LOG"),
              0);
    ASSERT_EQ(testing::shell(dir, "grep -aq '^CALLER #[0-9]* .* called at .* on 13-02-93' CALLERS.LOG"), 0);
    json records[2];
    const char* threads[] = {"--threads 1", "--threads 4"};
    for (int k = 0; k < 2; ++k) {
        const std::string name = "R" + std::to_string(k);
        ASSERT_EQ(testing::shell(dir, "mkdir " + name), 0);
        ASSERT_EQ(run_binary(dir, std::string(threads[k]) + " --since 10-15-93 --until 01-15-94 --csv " + name +
                                      " --json " + name + ".json CALLERS.LOG " + name)
                      .status,
                  0);
        records[k] = json::parse(read_file(dir / (name + ".json")));
        const json& r = records[k].at("report");
        auto total = [&](const char* key) {
            return sum(r.at("days"), key) + r.at("undated").at(key).get<std::int64_t>() +
                   r.at("before_first_call").at(key).get<std::int64_t>();
        };
        EXPECT_GT(records[k].at("calls").at("callers"), 1000) << threads[k];
        EXPECT_EQ(total("calls"), records[k].at("calls").at("callers")) << threads[k];
        EXPECT_EQ(total("downloads"), records[k].at("general").at("downloads")) << threads[k];
        EXPECT_EQ(total("uploads"), records[k].at("general").at("uploads")) << threads[k];
        EXPECT_EQ(total("doors"), records[k].at("doors").at("doors_run")) << threads[k];
    }
    EXPECT_EQ(records[1].at("report"), records[0].at("report"));
}

TEST(BoardReport, TheCsvFilesJoinTheOutputSet) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    ASSERT_EQ(run_binary(dir, "--csv csv --json record.json '" + examples + "' B").status, 0);
    write_file(dir / "tiny.log", "CALLER #1\r\nAnn called at 10:00:00 on 10-04-93\r\n");
    const std::string earlier[] = {"B.BBS", "B.CLR", "record.json", "csv/days.csv", "csv/callers.csv"};
    std::vector<std::string> before;
    for (const std::string& name : earlier) before.push_back(read_file(dir / name));
    // A directory that is not there, and a file of the set that cannot be one: nothing
    // is written, every earlier file stays as it was.
    const binary_run missing = run_binary(dir, "--csv nowhere --json record.json tiny.log B");
    EXPECT_EQ(missing.status, 255);
    EXPECT_NE(missing.err.find("nowhere/days.csv"), std::string::npos) << missing.err;
    ASSERT_EQ(testing::shell(dir, "rm csv/speeds.csv && mkdir csv/speeds.csv"), 0);
    const binary_run blocked = run_binary(dir, "--csv csv --json record.json tiny.log B");
    EXPECT_EQ(blocked.status, 255);
    EXPECT_NE(blocked.err.find("speeds.csv"), std::string::npos) << blocked.err;
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(read_file(dir / earlier[k]), before[k]) << earlier[k];
}

// The sample without its calls of 10-15 and 10-16: both days are rows of zeros in
// days.csv, in the JSON record and in the page's charts, between 10-14 and 10-17.
TEST(BoardReport, AnOutageShowsAsDaysWithoutCalls) {
    temp_dir dir;
    const std::string sample = read_file(examples + "/CALLERS.LOG");
    std::string log;
    int dropped = 0;
    for (std::size_t at = 0; at < sample.size();) {
        const std::size_t next = std::min(sample.find("CALLER #", at + 1), sample.size());
        const std::string call = sample.substr(at, next - at);
        if (call.find(" on 10-15-93") == std::string::npos && call.find(" on 10-16-93") == std::string::npos)
            log += call;
        else
            ++dropped;
        at = next;
    }
    ASSERT_GT(dropped, 20);
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    ASSERT_EQ(run_binary(dir, "--report r.html --csv csv --json r.json CALLERS.LOG B").status, 0);
    const std::string zeros = ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";  // 8 counts, 9 nodes
    const std::string days_csv = read_file(dir / "csv/days.csv");
    const std::size_t at = days_csv.find("\r\n1993-10-15" + zeros + "1993-10-16" + zeros + "1993-10-17,");
    EXPECT_NE(at, std::string::npos) << days_csv;
    EXPECT_NE(days_csv.find("\r\n1993-10-14,"), std::string::npos);
    const json r = json::parse(read_file(dir / "r.json")).at("report");
    ASSERT_EQ(r.at("days").size(), 31u);
    for (const int k : {11, 12}) {
        const json& day = r.at("days").at(k);
        EXPECT_EQ(day.at("date"), k == 11 ? "1993-10-15" : "1993-10-16");
        for (const char* key : {"calls", "callers", "new_users", "downloads", "uploads", "doors", "messages"})
            EXPECT_EQ(day.at(key), 0) << key;
        EXPECT_EQ(day.at("nodes"), json::array({0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "'").c_str()), 0);
    const std::string page = read_file(dir / "r.html");
    const std::size_t fourteenth = page.find("<title>1993-10-14: "), fifteenth = page.find("<title>1993-10-15: 0 calls</title>"),
                      sixteenth = page.find("<title>1993-10-16: 0 calls</title>"), seventeenth = page.find("<title>1993-10-17: ");
    ASSERT_NE(sixteenth, std::string::npos);
    EXPECT_LT(fourteenth, fifteenth);
    EXPECT_LT(fifteenth, sixteenth);
    EXPECT_LT(sixteenth, seventeenth);
    EXPECT_NE(page.find("<title>1993-10-15: 0 downloads</title>"), std::string::npos);
}

// Through a date window the report covers the window's days, clipped to the log's dated
// calls: days without a call at either end of it are rows of zeros too, with threads as
// with one.
TEST(BoardReport, AWindowCoversItsDaysClippedToTheLog) {
    temp_dir dir;
    const std::string sample = read_file(examples + "/CALLERS.LOG");  // 10-04-93 to 11-03-93
    std::string log;
    for (std::size_t at = 0; at < sample.size();) {
        const std::size_t next = std::min(sample.find("CALLER #", at + 1), sample.size());
        const std::string call = sample.substr(at, next - at);
        if (call.find(" on 10-15-93") == std::string::npos && call.find(" on 10-16-93") == std::string::npos)
            log += call;
        at = next;
    }
    write_file(dir / "CALLERS.LOG", log);
    struct example {
        const char* window;
        const char* first_day;  // "": no day
        const char* last_day;
        std::size_t days;
    } examples[] = {
        {"--since 10-15-93 --until 10-20-93", "1993-10-15", "1993-10-20", 6},  // begins in the outage
        {"--since 09-20-93 --until 10-16-93", "1993-10-04", "1993-10-16", 13},  // before the log, ends in it
        {"--since 10-30-93", "1993-10-30", "1993-11-03", 5},
        {"--month 1993-12", "", "", 0},  // after the log: no day
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.window);
        ASSERT_EQ(testing::shell(dir, "rm -rf csv && mkdir csv"), 0);
        ASSERT_EQ(run_binary(dir, std::string(e.window) + " --csv csv --json r.json CALLERS.LOG B").status, 0);
        const json r = json::parse(read_file(dir / "r.json")).at("report");
        EXPECT_EQ(r.at("first_day"), *e.first_day ? json(e.first_day) : json(nullptr));
        EXPECT_EQ(r.at("last_day"), *e.last_day ? json(e.last_day) : json(nullptr));
        ASSERT_EQ(r.at("days").size(), e.days);
        if (e.days > 0) {
            EXPECT_EQ(r.at("days").front().at("date"), e.first_day);
        }
        EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "'").c_str()), 0);
    }
    // A generated log of 40 days from 09-01-93 without its calls of 09-20 to 09-22, through
    // a window that begins before the log and ends in that outage: the threads' chunks see
    // the later calls that clip it.
    ASSERT_EQ(testing::shell(dir, std::string("'") + TALVOR_LOG_MAKER + "' --seed 5 --size 6M --days 40 -o all.log"), 0);
    ASSERT_EQ(testing::shell(dir, "awk 'BEGIN { RS = ORS = \"\\r\\n\" } /^CALLER #/ { drop = 0 }"
                                  " / on 09-2[012]-93/ { drop = 1 } !drop { print }' all.log >gen.log"),
              0);
    json reports[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(run_binary(dir, std::string(k == 0 ? "--threads 1" : "--threads 4") +
                                      " --since 08-01-93 --until 09-21-93 --csv csv --json g.json gen.log G")
                      .status,
                  0);
        reports[k] = json::parse(read_file(dir / "g.json")).at("report");
    }
    EXPECT_EQ(reports[0].at("first_day"), "1993-09-01");
    EXPECT_EQ(reports[0].at("last_day"), "1993-09-21");
    EXPECT_EQ(reports[0].at("days").size(), 21u);
    EXPECT_EQ(reports[1], reports[0]);
}

// A log that writes four-digit years: the bulletin and the record's dates keep their 8
// characters ("10-04-19"), as the screen shows them; the report, the record's ISO dates
// and the date window read the year whole (1993, where the 8 read as 2019).
TEST(BoardReport, FourDigitYearsAreReadWhole) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG",
               "CALLER #1\r\nANN called at 10:00:00 on 10-04-1993\r\nDownloaded A.ZIP\r\n"
               "CALLER #2\r\nBEN called at 11:00:00 on 10-06-1993\r\n"
               "CALLER #3\r\nANN called at 09:00:00 on 1-7-1993\r\n"       // January: all in the 8
               "CALLER #4\r\nCY called at 09:30:00 on 10-07-2019\r\n");     // what the 8 of call 1 read as
    const struct {
        const char* options;
        int calls;
        const char* first_day;
        const char* last_day;
        const char* last_date;  // the record's, as the bulletin has it
        const char* last_iso;
    } cases[] = {
        {"", 4, "1993-01-07", "2019-10-07", "10-07-20", "2019-10-07T09:30:00"},
        {"--since 10-01-93 --until 10-31-1993", 2, "1993-10-01", "1993-10-31", "10-06-19", "1993-10-06T11:00:00"},
        {"--month 1993-10", 2, "1993-10-01", "1993-10-31", "10-06-19", "1993-10-06T11:00:00"},
        {"--days 3", 1, "2019-10-05", "2019-10-07", "10-07-20", "2019-10-07T09:30:00"},  // the last call is 2019's
        {"--since 10-05-2019", 1, "2019-10-05", "2019-10-07", "10-07-20", "2019-10-07T09:30:00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string out = "R" + std::to_string(n++);
        ASSERT_EQ(testing::shell(dir, "mkdir " + out), 0);
        ASSERT_EQ(run_binary(dir, std::string(c.options) + " --report " + out + "/r.html --csv " + out + " --json " + out +
                                      "/r.json CALLERS.LOG " + out + "/B")
                      .status,
                  0);
        const json j = json::parse(read_file(dir / (out + "/r.json")));
        EXPECT_EQ(j.at("calls").at("callers"), c.calls);
        EXPECT_EQ(j.at("last_call").at("date"), c.last_date);
        EXPECT_EQ(j.at("last_call").at("iso"), c.last_iso);
        const json& r = j.at("report");
        EXPECT_EQ(r.at("first_day"), c.first_day);
        EXPECT_EQ(r.at("last_day"), c.last_day);
        EXPECT_NE(read_file(dir / (out + "/B.BBS")).find(std::string(" to ") + c.last_date + " at "), std::string::npos);
        EXPECT_NE(read_file(dir / (out + "/days.csv")).find(std::string("\r\n") + c.first_day + ","), std::string::npos);
        EXPECT_NE(read_file(dir / (out + "/r.html")).find(std::string("<title>Board report from ") + c.first_day + " to " +
                                                         c.last_day + "</title>"),
                  std::string::npos);
        EXPECT_EQ(std::system((csv_check + "'" + dir / (out + "/r.json") + "' '" + dir / out + "'").c_str()), 0);
    }
    // The callers' first and last calls as the log writes them, and in ISO 8601.
    const json top = json::parse(read_file(dir / "R0/r.json")).at("report").at("callers").at("top");
    ASSERT_EQ(top.at(0).at("name"), "ANN");
    EXPECT_EQ(top.at(0).at("first_call").at("date"), "10-04-1993");
    EXPECT_EQ(top.at(0).at("first_call").at("iso"), "1993-10-04T10:00:00");
    EXPECT_EQ(top.at(0).at("last_call").at("iso"), "1993-01-07T09:00:00");
    EXPECT_EQ(top.at(0).at("days"), 2);
    const json first = json::parse(read_file(dir / "R0/r.json")).at("first_call");
    EXPECT_EQ(first.at("date"), "10-04-19");
    EXPECT_EQ(first.at("iso"), "1993-10-04T10:00:00");
    EXPECT_NE(read_file(dir / "R0/callers.csv").find("\r\n\"ANN\",2,2,1993-10-04T10:00:00,1993-01-07T09:00:00,"),
              std::string::npos);
}

// Every day from the first to the last with a call is a row: past a span of
// most_report_days the report is not made, as past its bounds of names; the run says so
// and writes nothing. Just within it, every day is there.
TEST(BoardReport, CallsTooFarApartAreNotReported) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    const std::string first = "CALLER #1\r\nANN called at 10:00:00 on 01-01-1900\r\nCALLER #2\r\nBEN called at 10:00:00 on ";
    write_file(dir / "within.log", first + "07-07-2009\r\n");  // 39999 days later
    write_file(dir / "past.log", first + "07-08-2009\r\n");    // 40000
    const binary_run past = run_binary(dir, "--csv csv --json r.json past.log B");
    EXPECT_EQ(past.status, 255);
    EXPECT_NE(past.err.find("cannot make the report of 'past.log': calls more than 40000 days apart"), std::string::npos)
        << past.err;
    EXPECT_EQ(testing::shell(dir, "test -e B.BBS || test -e r.json || test -e csv/days.csv"), 1);
    ASSERT_EQ(run_binary(dir, "--csv csv --json r.json within.log B").status, 0);
    const json days = json::parse(read_file(dir / "r.json")).at("report").at("days");
    ASSERT_EQ(days.size(), 40000u);
    EXPECT_EQ(days.at(1).at("calls"), 0);
    EXPECT_EQ(days.at(39999).at("date"), "2009-07-07");
    // Without a report the span is the bulletin's to show, whatever it is.
    EXPECT_EQ(run_binary(dir, "past.log P").status, 0);
}

// The page: strict HTML5, well-formed SVG, nothing from elsewhere, the bulletin block of
// the --html page, and tidy finds nothing to say.
TEST(BoardReport, PageOfTheSampleLog) {
    temp_dir dir;
    ASSERT_EQ(run_binary(dir, "--report report.html --html bulletin.html '" + examples + "' B").status, 0);
    const std::string check = std::string("python3 '") + TALVOR_SOURCE_DIR + "/tests/support/check_report_page.py' ";
    const int status = std::system((check + "report.html bulletin.html").insert(0, "cd '" + dir.str() + "' && ").c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "python3-html5lib is not installed";
    EXPECT_EQ(status, 0);
    const std::string page = read_file(dir / "report.html");
    EXPECT_NE(page.find("<title>Board report from 1993-10-04 to 1993-11-03</title>"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"text\">Teresa Powell</td><td>23</td><td>15</td>"), std::string::npos);
    // A page broken by one tag is seen.
    std::string broken = page;
    broken.replace(broken.find("</rect>"), 7, "</rext>");
    write_file(dir / "broken.html", broken);
    EXPECT_NE(std::system((check + "'" + dir / "broken.html" + "' >/dev/null").c_str()), 0);
    if (testing::shell(dir, "command -v tidy >/dev/null") != 0) GTEST_SKIP() << "tidy is not installed";
    EXPECT_EQ(testing::shell(dir, "tidy -e -q report.html >tidy.txt 2>&1"), 0) << read_file(dir / "tidy.txt");
    EXPECT_EQ(read_file(dir / "tidy.txt"), "");
}

// Logs of a long span: the page charts them by week, or by year, and tables the months,
// each row the sum of days.csv's days of the month; the days stay in days.csv and the
// JSON record; and on three logs of a century each one after another (as merged logs of
// several boards are, the dates going back twice) the page stays under 2 MB, where a row
// and two bars a day came to some 16 MB on the bench's 1 GB log.
TEST(BoardReport, LongSpansAreChartedByWeekOrYearAndTabledByMonth) {
    temp_dir dir;
    const std::string maker = std::string("'") + TALVOR_LOG_MAKER + "'";
    ASSERT_EQ(testing::shell(dir, maker + " --seed 3 --size 2M --days 600 --start 06-01-93 -o year.log"), 0);
    ASSERT_EQ(testing::shell(dir, "for s in 1 2 3; do " + maker +
                                      " --seed $s --size 3M --days 36500 --start 01-01-70 -o c$s.log || exit 1; done"
                                      " && cat c1.log c2.log c3.log >decades.log"),
              0);
    const struct {
        const char* log;
        const char* heading;
        std::size_t least_months;
    } cases[] = {{"year.log", "Week by week", 20}, {"decades.log", "Year by year", 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        ASSERT_EQ(testing::shell(dir, "rm -rf csv && mkdir csv"), 0);
        ASSERT_EQ(run_binary(dir, std::string("--report r.html --csv csv --json r.json ") + c.log + " B").status, 0)
            << read_file(dir / "stderr.txt");
        EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "'").c_str()), 0);
        const std::string page = read_file(dir / "r.html");
        EXPECT_LE(page.size(), 2'000'000u);
        EXPECT_NE(page.find(std::string("<h2 id=\"days\">") + c.heading + "</h2>"), std::string::npos);
        const json r = json::parse(read_file(dir / "r.json")).at("report");
        const std::string days_csv = read_file(dir / "csv/days.csv");
        EXPECT_EQ(r.at("days").size(), static_cast<std::size_t>(std::count(days_csv.begin(), days_csv.end(), '\n')) - 1);
        // The month rows of the page: calls, callers, new users, downloads, uploads, doors,
        // messages, nodes 1 to 8 and no node.
        std::map<std::string, std::vector<std::int64_t>> months;
        const std::regex row("<tr><td class=\"text\">([0-9]{4}-[0-9]{2})</td>((?:<td>[0-9]+</td>){16})</tr>");
        for (auto at = std::sregex_iterator(page.begin(), page.end(), row); at != std::sregex_iterator(); ++at) {
            std::vector<std::int64_t>& cells = months[(*at)[1].str()];
            const std::string numbers = (*at)[2].str();
            const std::regex number("<td>([0-9]+)</td>");
            for (auto n = std::sregex_iterator(numbers.begin(), numbers.end(), number); n != std::sregex_iterator(); ++n)
                cells.push_back(std::stoll((*n)[1].str()));
        }
        EXPECT_GE(months.size(), c.least_months);
        EXPECT_EQ(months.size(), r.at("months").size());
        // days.csv summed by month, in the page's columns (callers apart: the month's are distinct).
        std::map<std::string, std::vector<std::int64_t>> sums;
        const std::regex day_line("\r\n([0-9]{4}-[0-9]{2})-[0-9]{2},([0-9,]+)");
        for (auto at = std::sregex_iterator(days_csv.begin(), days_csv.end(), day_line); at != std::sregex_iterator();
             ++at) {
            std::vector<std::int64_t> fields;
            std::istringstream in((*at)[2].str());
            for (std::string field; std::getline(in, field, ',');) fields.push_back(std::stoll(field));
            ASSERT_EQ(fields.size(), 17u);  // calls callers new_users downloads uploads doors messages bad_returns node_0..8
            std::vector<std::int64_t> cells = {fields[0], 0, fields[2], fields[3], fields[4], fields[5], fields[6]};
            for (int n = 1; n <= 8; ++n) cells.push_back(fields[static_cast<std::size_t>(8 + n)]);
            cells.push_back(fields[8]);
            std::vector<std::int64_t>& total = sums[(*at)[1].str()];
            total.resize(cells.size());
            for (std::size_t k = 0; k < cells.size(); ++k) total[k] += cells[k];
        }
        ASSERT_EQ(sums.size(), months.size());
        for (auto& [month, cells] : months) {
            SCOPED_TRACE(month);
            ASSERT_EQ(cells.size(), 16u);
            cells[1] = 0;
            EXPECT_EQ(cells, sums[month]);
        }
    }
}

// Names are the log's code page 437 bytes: UTF-8 everywhere, escaped in the page, quoted
// in the CSV files, and the same name in each.
// "--report -": the same page on standard output, but for the time it was made, once the
// run is over; the bulletins as ever. Only one output may take standard output.
TEST(BoardReport, ThePageOnStandardOutput) {
    temp_dir dir, piped;
    ASSERT_EQ(run_binary(dir, "--report page.html '" + examples + "' B").status, 0);
    const binary_run r = run_binary(piped, "--report - '" + examples + "' B");
    ASSERT_EQ(r.status, 0) << r.err;
    auto timeless = [](const std::string& page) {
        return std::regex_replace(page, std::regex(" at [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z"), " at TIME");
    };
    const std::string page = read_file(dir / "page.html");
    ASSERT_NE(timeless(page), page) << "no time found to set aside";
    EXPECT_EQ(timeless(r.out), timeless(page));
    EXPECT_EQ(read_file(piped / "B.BBS"), read_file(dir / "B.BBS"));
    EXPECT_EQ(r.err, "");
    const binary_run both = run_binary(piped, "--json - --report - '" + examples + "' C");
    EXPECT_EQ(both.status, 255);
    EXPECT_NE(both.err.find("cannot both be -"), std::string::npos) << both.err;
    EXPECT_FALSE(std::filesystem::exists(piped / "C.BBS"));
}

TEST(BoardReport, OddNamesInEveryOutput) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG",
               "CALLER #1\r\n<b>J\x94rg & \"Co\", Ltd</b> called at 10:00:00 on 10-04-93\r\n"
               "Downloaded \x8E<i>.ZIP\r\n"
               "CALLER #2\r\n<b>J\x94rg & \"Co\", Ltd</b> called at 11:00:00 on 10-05-93\r\n");
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    ASSERT_EQ(run_binary(dir, "--report r.html --csv csv --json r.json CALLERS.LOG B").status, 0);
    const std::string name = "<b>J\u00f6rg & \"Co\", Ltd</b>";
    const json j = json::parse(read_file(dir / "r.json"));
    EXPECT_EQ(j.at("report").at("callers").at("top").at(0).at("name"), name);
    EXPECT_EQ(j.at("report").at("callers").at("top").at(0).at("calls"), 2);
    EXPECT_EQ(j.at("report").at("files").at("top_downloads").at(0).at("name"), "\u00c4<i>.ZIP");
    const std::string page = read_file(dir / "r.html");
    EXPECT_NE(page.find("&lt;b&gt;J\u00f6rg &amp; &quot;Co&quot;, Ltd&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(page.find("\u00c4&lt;i&gt;.ZIP"), std::string::npos);
    EXPECT_EQ(page.find("<b>J"), std::string::npos);
    EXPECT_NE(read_file(dir / "csv/callers.csv").find("\r\n\"<b>J\u00f6rg & \"\"Co\"\", Ltd</b>\",2,2,"), std::string::npos);
    EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "'").c_str()), 0);
}

}  // namespace
}  // namespace talvor
