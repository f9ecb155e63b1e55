// The board's report of the real program: its series agree with the record of the same
// run, the CSV files read back give the JSON's figures, threads give one thread's
// series, and the report's files join the output set all or none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    ASSERT_EQ(run_binary(dir, "--csv csv --json record.json --report report.html '" + examples + "' B").status, 0);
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
        const std::string n = std::to_string(node);
        std::int64_t calls = r.at("undated").at("nodes").at(n).get<std::int64_t>();
        for (const json& day : days) calls += day.at("nodes").at(n).get<std::int64_t>();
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

    // The CSV files read back by Python's csv module, and the page's callers and speeds:
    // the same figures; and a file changed by one figure is seen.
    const std::string check = csv_check + "'" + dir / "record.json" + "' '" + dir / "csv" + "' '" + dir / "report.html" + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
    std::string days_csv = read_file(dir / "csv/days.csv");
    const std::string day = "\r\n1993-10-04,1993-11-03,1993-10-04,9,";
    ASSERT_NE(days_csv.find(day), std::string::npos) << days_csv;
    days_csv.replace(days_csv.find(day), day.size(), "\r\n1993-10-04,1993-11-03,1993-10-04,8,");
    write_file(dir / "csv/days.csv", days_csv);
    EXPECT_NE(std::system((check + " >/dev/null").c_str()), 0);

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
        EXPECT_EQ(read_file(dir / (name + "/usage.csv")), read_file(dir / "R0/usage.csv"));
        EXPECT_EQ(read_file(dir / (name + "/nodes.csv")), read_file(dir / "R0/nodes.csv"));
    }
    EXPECT_GT(reports[0].at("days").size(), 30u);
    EXPECT_GT(reports[0].at("glance").at("minutes"), 0);  // the generator's lines of minutes, endings and bytes
    EXPECT_GT(reports[0].at("endings").at("carrier_lost"), 0);
    EXPECT_GT(reports[0].at("bytes").at("uploads"), 0);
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
        EXPECT_EQ(total("minutes"), r.at("glance").at("minutes").get<std::int64_t>() +
                                        r.at("before_first_call").at("minutes").get<std::int64_t>())
            << threads[k];
        EXPECT_GT(total("minutes"), 0) << threads[k];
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
    const std::string zeros = ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";  // 8 counts, 8 nodes and no_node
    const std::string period = "1993-10-04,1993-11-03,";
    const std::string days_csv = read_file(dir / "csv/days.csv");
    const std::size_t at =
        days_csv.find("\r\n" + period + "1993-10-15" + zeros + period + "1993-10-16" + zeros + period + "1993-10-17,");
    EXPECT_NE(at, std::string::npos) << days_csv;
    EXPECT_NE(days_csv.find("\r\n" + period + "1993-10-14,"), std::string::npos);
    const json r = json::parse(read_file(dir / "r.json")).at("report");
    ASSERT_EQ(r.at("days").size(), 31u);
    for (const int k : {11, 12}) {
        const json& day = r.at("days").at(k);
        EXPECT_EQ(day.at("date"), k == 11 ? "1993-10-15" : "1993-10-16");
        for (const char* key : {"calls", "callers", "new_users", "downloads", "uploads", "doors", "messages"})
            EXPECT_EQ(day.at(key), 0) << key;
        EXPECT_EQ(day.at("nodes"), json({{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}, {"7", 0}, {"8", 0}}));
        EXPECT_EQ(day.at("no_node"), 0);
    }
    EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "' '" + dir / "r.html" + "'").c_str()), 0);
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
// and the date window read the year whole (1993, where the 8 read as 2019). The page's
// heading names the window each option asks for, and the first and last call.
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
        const char* covers;      // the window asked for, in words
        const char* first_call;  // and the first and last call counted, in log order
        const char* last_call;
    } cases[] = {
        {"", 4, "1993-01-07", "2019-10-07", "10-07-20", "2019-10-07T09:30:00", "the whole log", "1993-10-04 10:00:00",
         "2019-10-07 09:30:00"},
        {"--since 10-01-93 --until 10-31-1993", 2, "1993-10-01", "1993-10-31", "10-06-19", "1993-10-06T11:00:00",
         "October 1993", "1993-10-04 10:00:00", "1993-10-06 11:00:00"},
        {"--month 1993-10", 2, "1993-10-01", "1993-10-31", "10-06-19", "1993-10-06T11:00:00", "October 1993",
         "1993-10-04 10:00:00", "1993-10-06 11:00:00"},
        {"--since 1993-10-04 --until 1993-10-06", 2, "1993-10-04", "1993-10-06", "10-06-19", "1993-10-06T11:00:00",
         "1993-10-04 to 1993-10-06", "1993-10-04 10:00:00", "1993-10-06 11:00:00"},
        {"--since 1993-01-01 --until 1993-12-31", 3, "1993-01-07", "1993-12-31", "1-7-1993", "1993-01-07T09:00:00",  // clipped
         "1993", "1993-10-04 10:00:00", "1993-01-07 09:00:00"},
        {"--days 3", 1, "2019-10-05", "2019-10-07", "10-07-20", "2019-10-07T09:30:00",  // the last call is 2019's
         "the 3 days from 2019-10-05 to 2019-10-07", "2019-10-07 09:30:00", "2019-10-07 09:30:00"},
        {"--since 10-05-2019", 1, "2019-10-05", "2019-10-07", "10-07-20", "2019-10-07T09:30:00", "from 2019-10-05",
         "2019-10-07 09:30:00", "2019-10-07 09:30:00"},
        {"--until 1993-10-06", 3, "1993-01-07", "1993-10-06", "1-7-1993", "1993-01-07T09:00:00", "up to 1993-10-06",
         "1993-10-04 10:00:00", "1993-01-07 09:00:00"},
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
        // The period, then the first day's row.
        EXPECT_NE(read_file(dir / (out + "/days.csv"))
                      .find(std::string("\r\n") + c.first_day + "," + c.last_day + "," + c.first_day + ","),
                  std::string::npos);
        const std::string page = read_file(dir / (out + "/r.html"));
        EXPECT_NE(page.find(std::string("<title>Board report: ") + c.covers + ", " + c.first_day + " to " + c.last_day +
                            "</title>"),
                  std::string::npos);
        EXPECT_NE(page.find(std::string("<h1>Board report</h1>\n<p class=\"covers\">covering ") + c.covers +
                            ": first call " + c.first_call + ", last call " + c.last_call + ".</p>"),
                  std::string::npos);
        EXPECT_EQ(r.at("covers"), c.covers);
        EXPECT_EQ(std::system((csv_check + "'" + dir / (out + "/r.json") + "' '" + dir / out + "' '" + dir / (out + "/r.html") + "'").c_str()), 0);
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
    EXPECT_NE(read_file(dir / "R0/callers.csv").find(",\"ANN\",2,2,1993-10-04T10:00:00,1993-01-07T09:00:00,"),
              std::string::npos);
}

// What else the sample log says, counted apart here from its lines: each call's ending
// (every call of the sample has one line that names it), the "Minutes used" lines and
// the bytes of the transfer lines; and the page shows the JSON record's figures, under
// the board's name as text, with weekdays as averages over a period of 31 days from a
// Monday (five Mondays, Tuesdays and Wednesdays, four of the rest).
TEST(BoardReport, TheHeadingTheCardsAndWhatElseTheLogSays) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    ASSERT_EQ(run_binary(dir, "--title '<Night> & \"Owl\"' --report r.html --csv csv --json r.json '" + examples +
                                  "' B")
                  .status,
              0);
    const json r = json::parse(read_file(dir / "r.json")).at("report");
    const std::string page = read_file(dir / "r.html");
    EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "'").c_str()), 0);

    const std::string log = read_file(examples + "/CALLERS.LOG");
    std::map<std::string, std::uint64_t> endings;
    std::uint64_t minutes = 0, down = 0, up = 0;
    const std::regex transfer(R"(^(?:[ZYX]modem\S*|External file transfer: \S+) ([DU])/L \S+ (?:aborted after )?(\d+) bytes,)");
    const std::pair<const char*, const char*> phrases[] = {
        {"Logged off normally", "logged_off_normally"}, {"Carrier lost", "carrier_lost"},
        {"Time limit reached, logged off", "time_limit"}, {"No activity log off", "no_activity"},
        {"Hung up after 3 password failures", "password_failures"}};
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const auto& [phrase, key] : phrases)
            if (line.rfind(phrase, 0) == 0) ++endings[key];
        if (line.rfind("Minutes used: ", 0) == 0) minutes += std::stoull(line.substr(14));
        if (std::smatch m; std::regex_search(line, m, transfer)) (m[1] == "D" ? down : up) += std::stoull(m[2]);
    }
    ASSERT_GT(endings["carrier_lost"], 0u);
    std::uint64_t ended = 0;
    for (const auto& [phrase, key] : phrases) {
        EXPECT_EQ(r.at("endings").at(key), endings[key]) << key;
        ended += endings[key];
        EXPECT_NE(page.find(std::string("<td class=\"text\">") + phrase + "</td><td>" + std::to_string(endings[key]) +
                            "</td>"),
                  std::string::npos)
            << phrase;
    }
    EXPECT_EQ(r.at("endings").at("no_ending"), 0);
    EXPECT_EQ(r.at("glance").at("calls"), ended);  // one ending a call
    EXPECT_EQ(r.at("glance").at("minutes"), minutes);
    EXPECT_EQ(r.at("bytes").at("downloads"), down);
    EXPECT_EQ(r.at("bytes").at("uploads"), up);
    EXPECT_GT(up, 0u);
    EXPECT_NE(page.find(std::to_string(down) + " bytes ("), std::string::npos);

    // The board's name as text, the window, the first and last call.
    EXPECT_NE(page.find("<title>&lt;Night&gt; &amp; &quot;Owl&quot;: the whole log, 1993-10-04 to 1993-11-03</title>"),
              std::string::npos);
    EXPECT_NE(page.find("<h1>&lt;Night&gt; &amp; &quot;Owl&quot;</h1>\n<p class=\"covers\">Board report, covering the "
                        "whole log: first call 1993-10-04 14:49:37, last call "),
              std::string::npos);
    EXPECT_EQ(page.find("<Night>"), std::string::npos);
    EXPECT_EQ(r.at("title"), "<Night> & \"Owl\"");

    // The cards, as the JSON record has them.
    const json& g = r.at("glance");
    EXPECT_EQ(g.at("period_days"), 31);
    EXPECT_NE(page.find("Over the 31 days from 1993-10-04 to 1993-11-03."), std::string::npos);
    char per_day[32];
    std::snprintf(per_day, sizeof per_day, "%.1f", g.at("calls_per_day").get<double>());
    EXPECT_NE(page.find(std::string("<li><b>") + per_day + "</b>calls per day on average</li>"), std::string::npos);
    EXPECT_NE(page.find("<li><b>" + g.at("busiest_day").at("date").get<std::string>() + "</b>busiest day: " +
                        std::to_string(g.at("busiest_day").at("calls").get<int>()) + " calls</li>"),
              std::string::npos);
    EXPECT_NE(page.find("busiest hour: " + std::to_string(g.at("busiest_hour").at("calls").get<int>()) + " calls</li>"),
              std::string::npos);
    EXPECT_NE(page.find("<li><b>" + std::to_string(g.at("new_users").get<int>()) + "</b>new users</li>"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(g.at("local_share").get<double>(),
                     std::round(1000.0 * g.at("local_logons").get<double>() / g.at("calls").get<double>()) / 1000);

    // Weekdays: the averages beside the totals and the days.
    for (const char* weekday : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}) {
        SCOPED_TRACE(weekday);
        const int days = r.at("weekday_days").at(weekday), calls = r.at("weekdays").at(weekday);
        const std::string_view name = weekday;
        EXPECT_EQ(days, name == "Monday" || name == "Tuesday" || name == "Wednesday" ? 5 : 4);
        char average[32];
        std::snprintf(average, sizeof average, "%.1f", static_cast<double>(calls) / days);
        EXPECT_NE(page.find(std::string("<td class=\"text\">") + weekday + "</td><td>" + std::to_string(days) +
                            "</td><td>" + std::to_string(calls) + "</td><td>" + average + "</td>"),
                  std::string::npos);
        EXPECT_DOUBLE_EQ(r.at("weekday_averages").at(weekday).get<double>(),
                         std::round(1000.0 * calls / days) / 1000);
    }

    // Minutes by node, and nodes by hour adding up to them.
    for (const json& node : r.at("nodes")) {
        std::uint64_t calls = 0, node_minutes = 0;
        for (const json& hour : node.at("hours")) {
            calls += hour.at("calls").get<std::uint64_t>();
            node_minutes += hour.at("minutes").get<std::uint64_t>();
        }
        EXPECT_EQ(node.at("calls"), calls);  // every call of the sample has a real time
        EXPECT_EQ(node.at("minutes"), node_minutes);
        const int n = node.at("node");
        if (calls != 0) {
            EXPECT_NE(page.find("<td class=\"text\">Node " + std::to_string(n) + "</td><td>" + std::to_string(calls) +
                                "</td><td>" + std::to_string(node_minutes) + "</td>"),
                      std::string::npos)
                << n;
        }
    }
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
    EXPECT_NE(page.find("<title>Board report: the whole log, 1993-10-04 to 1993-11-03</title>"), std::string::npos);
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
        // The month table of the page, by its headings, against days.csv summed by month, by
        // its header (callers apart: the month's are distinct; minutes are in usage.csv).
        const std::size_t table_at = page.find("<h3>Every month</h3>");
        ASSERT_NE(table_at, std::string::npos);
        const std::string table = page.substr(table_at, page.find("</table>", table_at) - table_at);
        std::vector<std::string> headings;
        const std::regex heading("<th[^>]*>([^<]*)</th>");
        for (auto at = std::sregex_iterator(table.begin(), table.end(), heading); at != std::sregex_iterator(); ++at)
            headings.push_back((*at)[1].str());
        const std::map<std::string, std::string> column_of = {
            {"Calls", "calls"},     {"New users", "new_users"}, {"Downloads", "downloads"}, {"Uploads", "uploads"},
            {"Doors", "doors"},     {"Messages", "messages"},   {"Node 1", "node_1"},       {"Node 2", "node_2"},
            {"Node 3", "node_3"},   {"Node 4", "node_4"},       {"Node 5", "node_5"},       {"Node 6", "node_6"},
            {"Node 7", "node_7"},   {"Node 8", "node_8"},       {"No node", "no_node"}};
        std::map<std::string, std::map<std::string, std::int64_t>> months;
        const std::regex row("<tr><td class=\"text\">([0-9]{4}-[0-9]{2})</td>((?:<td>[0-9]+</td>)+)</tr>");
        for (auto at = std::sregex_iterator(table.begin(), table.end(), row); at != std::sregex_iterator(); ++at) {
            auto& cells = months[(*at)[1].str()];
            const std::string numbers = (*at)[2].str();
            const std::regex number("<td>([0-9]+)</td>");
            std::size_t k = 1;
            for (auto n = std::sregex_iterator(numbers.begin(), numbers.end(), number); n != std::sregex_iterator();
                 ++n, ++k) {
                ASSERT_LT(k, headings.size());
                if (const auto c = column_of.find(headings[k]); c != column_of.end())
                    cells[c->second] = std::stoll((*n)[1].str());
            }
        }
        EXPECT_GE(months.size(), c.least_months);
        EXPECT_EQ(months.size(), r.at("months").size());
        std::istringstream lines(days_csv);
        std::string line;
        std::getline(lines, line);
        std::vector<std::string> header;
        {
            std::istringstream in(line.substr(0, line.size() - 1));  // the CR before the LF
            for (std::string field; std::getline(in, field, ',');) header.push_back(field);
        }
        ASSERT_EQ(header.at(2), "date");
        std::map<std::string, std::map<std::string, std::int64_t>> sums;
        while (std::getline(lines, line)) {
            std::istringstream in(line.substr(0, line.size() - 1));
            std::vector<std::string> fields;
            for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
            ASSERT_EQ(fields.size(), header.size());
            auto& total = sums[fields[2].substr(0, 7)];
            for (std::size_t k = 3; k < fields.size(); ++k) total[header[k]] += std::stoll(fields[k]);
        }
        ASSERT_EQ(sums.size(), months.size());
        for (const auto& [month, cells] : months) {
            SCOPED_TRACE(month);
            EXPECT_GE(cells.size(), 7u);  // the counts, and a node at least
            for (const auto& [column, value] : cells) EXPECT_EQ(value, sums[month][column]) << column;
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
    EXPECT_NE(read_file(dir / "csv/callers.csv").find(",\"<b>J\u00f6rg & \"\"Co\"\", Ltd</b>\",2,2,"), std::string::npos);
    EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "' '" + dir / "r.html" + "'").c_str()), 0);
}

// A speed is its value in every output: the ways a log writes one (leading zeros, more
// digits than a 64-bit number holds) are one row of speeds.csv, of the JSON record and of
// the page's chart, and the local logons are in a file of their own.
TEST(BoardReport, SpeedsByValueInEveryOutput) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG",
               "CALLER #1\r\nANN called at 10:00:00 on 10-04-93\r\nConnected at 0300 baud using Node 1\r\n"
               "CALLER #2\r\nBEN called at 11:00:00 on 10-05-93\r\nConnected at 300 bps using Node 2\r\n"
               "CALLER #3\r\nCY called at 12:00:00 on 10-05-93\r\nConnected at 00012345678901234567890123 bps\r\n"
               "CALLER #4\r\nSYSOP called at 13:00:00 on 10-05-93\r\nLOCAL LOG ON\r\n");
    ASSERT_EQ(testing::shell(dir, "mkdir csv"), 0);
    ASSERT_EQ(run_binary(dir, "--report r.html --csv csv --json r.json CALLERS.LOG B").status, 0);
    EXPECT_EQ(read_file(dir / "csv/speeds.csv"), "period_start,period_end,speed,connects\r\n"
                                                 "1993-10-04,1993-10-05,300,2\r\n"
                                                 "1993-10-04,1993-10-05,12345678901234567890123,1\r\n");
    EXPECT_EQ(read_file(dir / "csv/local_logons.csv"), "period_start,period_end,local_logons\r\n"
                                                       "1993-10-04,1993-10-05,1\r\n");
    const json r = json::parse(read_file(dir / "r.json")).at("report");
    EXPECT_EQ(r.at("speeds"), json::parse(R"([{"speed": "300", "connects": 2},
                                              {"speed": "12345678901234567890123", "connects": 1}])"));
    EXPECT_NE(read_file(dir / "r.html").find("<title>300 bps: 2</title>"), std::string::npos);
    EXPECT_EQ(std::system((csv_check + "'" + dir / "r.json" + "' '" + dir / "csv" + "' '" + dir / "r.html" + "'").c_str()), 0);
    // The callers' nodes as columns, a call without a node line as no_node.
    EXPECT_EQ(read_file(dir / "csv/callers.csv"),
              "period_start,period_end,name,calls,days,first_call,last_call,minutes,"
              "node_1,node_2,node_3,node_4,node_5,node_6,node_7,node_8,no_node\r\n"
              "1993-10-04,1993-10-05,\"ANN\",1,1,1993-10-04T10:00:00,1993-10-04T10:00:00,0,1,0,0,0,0,0,0,0,0\r\n"
              "1993-10-04,1993-10-05,\"BEN\",1,1,1993-10-05T11:00:00,1993-10-05T11:00:00,0,0,1,0,0,0,0,0,0,0\r\n"
              "1993-10-04,1993-10-05,\"CY\",1,1,1993-10-05T12:00:00,1993-10-05T12:00:00,0,0,0,0,0,0,0,0,0,1\r\n"
              "1993-10-04,1993-10-05,\"SYSOP\",1,1,1993-10-05T13:00:00,1993-10-05T13:00:00,0,0,0,0,0,0,0,0,0,1\r\n");
}

// The caller names of a log: the text before " called at " on each call's line, without
// the "CALLER #n " of a call written on one line.
std::set<std::string> caller_names(const std::string& log) {
    std::set<std::string> names;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find(" called at ");
        if (at == std::string::npos) continue;
        std::string name = line.substr(0, at);
        if (name.rfind("CALLER #", 0) == 0) name.erase(0, std::min(name.find(' ', 8) + 1, name.size()));
        if (!name.empty()) names.insert(name);
    }
    return names;
}

// `word` stands in `text` as a word of its own (not inside a longer one).
bool holds_word(const std::string& text, const std::string& word) {
    auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        if ((at == 0 || !letter(text[at - 1])) && (at + word.size() == text.size() || !letter(text[at + word.size()])))
            return true;
    return false;
}

// Every output of a run: the display files, the web pages, the record, the CSV files and
// what it printed.
std::map<std::string, std::string> outputs_in(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "CALLERS.LOG")
            files[entry.path().lexically_relative(dir).string()] = read_file(entry.path());
    return files;
}

// callers.csv's rows by what they hold besides the name (the figures of one caller), each
// with its name; rows whose figures another caller shares are left out.
std::map<std::string, std::string> callers_by_figures(const std::string& csv) {
    std::map<std::string, std::string> by_figures;
    std::set<std::string> shared;
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::size_t open = line.find('"'), close = line.find("\",", open + 1);
        const std::string figures = line.substr(0, open) + line.substr(close + 1);
        if (!by_figures.emplace(figures, line.substr(open + 1, close - open - 1)).second) shared.insert(figures);
    }
    for (const std::string& figures : shared) by_figures.erase(figures);
    return by_figures;
}

// --anonymous: no output of the run holds a caller's name or a word of one, on a log
// whose calls are written on one line too (where the record's caller number takes the
// name's first letters); the callers are "caller 1" to "caller N", each a caller of the
// run without it with the same figures, the same in the page, the CSV files and the JSON
// record; the numbers follow neither the names nor the first calls, and another run deals
// them anew.
TEST(BoardReport, AnonymousOutputsHoldNoName) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, std::string("'") + TALVOR_LOG_MAKER + "' --seed 3 --size 1M --days 30 -o gen.log"), 0);
    // Every second call on one line, and the last one.
    ASSERT_EQ(testing::shell(dir, "awk 'BEGIN { RS = ORS = \"\\r\\n\" } /^CALLER #/ { n++; c = $0; getline d;"
                                  " print (n % 2 == 0 ? c \" \" d : c ORS d); next } { print }' gen.log >one.log &&"
                                  " printf 'CALLER #99 Zed Quimby called at 23:59:59 on 10-01-93\\r\\n' >>one.log"),
              0);
    const std::set<std::string> names = caller_names(read_file(dir / "one.log"));
    ASSERT_GT(names.size(), 100u);
    std::set<std::string> words;
    for (const std::string& name : names) {
        std::istringstream in(name);
        for (std::string word; in >> word;)
            if (word.size() >= 3) words.insert(word);
    }
    for (const char* run : {"plain", "anon", "again", "own"})
        ASSERT_EQ(testing::shell(dir, std::string("mkdir -p ") + run + "/csv && cp one.log " + run + "/CALLERS.LOG"), 0);
    write_file(dir / "own/CALLERS.LOG", "CALLER #1\r\nX called at 10:00:00 on 10-01-93\r\n");
    // Every output, what the run printed among them.
    auto run_all = [&](const std::string& run, const char* option) {
        const binary_run r = run_binary(dir, std::string(option) + " --html " + run + "/b.html --json " + run +
                                                 "/r.json --report " + run + "/r.html --csv " + run + "/csv " + run +
                                                 "/CALLERS.LOG " + run + "/B");
        EXPECT_EQ(testing::shell(dir, "mv stdout.txt stderr.txt " + run), 0);
        return r.status;
    };
    ASSERT_EQ(run_all("plain", ""), 0);
    ASSERT_EQ(run_all("anon", "--anonymous"), 0);
    ASSERT_EQ(run_all("again", "--anonymous"), 0);
    ASSERT_EQ(run_all("own", "--anonymous"), 0);
    // The program's own words (a heading, a label) are no sign of a name.
    for (const auto& [file, text] : outputs_in(dir / "own"))
        for (auto word = words.begin(); word != words.end();)
            word = holds_word(text, *word) ? words.erase(word) : std::next(word);
    ASSERT_GT(words.size(), 100u);

    // The check finds the names where they are: without the option, in the page, the CSV
    // files and the record (whose caller number begins the last call's name).
    const std::map<std::string, std::string> plain = outputs_in(dir / "plain");
    for (const char* file : {"r.html", "r.json", "csv/callers.csv"}) {
        std::size_t found = 0;
        for (const std::string& name : names) found += holds_word(plain.at(file), name);
        EXPECT_GE(found, 20u) << file;
    }
    const json plain_record = json::parse(plain.at("r.json"));
    EXPECT_EQ(plain_record.at("caller_number"), "99 Zed Q");
    const std::map<std::string, std::string> anon = outputs_in(dir / "anon");
    ASSERT_GE(anon.size(), 13u);  // B.BBS, B.CLR, b.html, r.html, r.json, the CSV files, stdout and stderr
    for (const auto& [file, text] : anon) {
        for (const std::string& name : names) EXPECT_FALSE(holds_word(text, name)) << file << ": " << name;
        for (const std::string& word : words) EXPECT_FALSE(holds_word(text, word)) << file << ": " << word;
        EXPECT_EQ(text.find("Zed"), std::string::npos) << file;  // the caller number's part of a name
    }
    const json record = json::parse(anon.at("r.json"));
    EXPECT_EQ(record.at("caller_number"), "99");
    EXPECT_EQ(std::system((csv_check + "'" + dir / "anon/r.json" + "' '" + dir / "anon/csv" + "' '" + dir / "anon/r.html" + "'").c_str()), 0);

    // Every caller under a number of its own, 1 to N, with the figures of one caller of the
    // run without the option.
    const std::map<std::string, std::string> real = callers_by_figures(plain.at("csv/callers.csv"));
    const std::map<std::string, std::string> dealt = callers_by_figures(anon.at("csv/callers.csv"));
    const std::map<std::string, std::string> redealt = callers_by_figures(read_file(dir / "again/csv/callers.csv"));
    ASSERT_EQ(record.at("report").at("callers").at("distinct"), plain_record.at("report").at("callers").at("distinct"));
    const std::size_t callers = record.at("report").at("callers").at("distinct");
    std::set<std::size_t> numbers;
    std::istringstream rows(anon.at("csv/callers.csv"));
    const std::regex pseudonym("^[0-9-]+,[0-9-]+,\"caller ([1-9][0-9]*)\",");
    std::string row;
    std::getline(rows, row);
    for (std::smatch m; std::getline(rows, row);) {
        ASSERT_TRUE(std::regex_search(row, m, pseudonym)) << row;
        numbers.insert(std::stoul(m[1].str()));
    }
    EXPECT_EQ(numbers.size(), callers);
    EXPECT_EQ(*numbers.begin(), 1u);
    EXPECT_EQ(*numbers.rbegin(), callers);
    ASSERT_GT(real.size(), 100u);
    EXPECT_EQ(dealt.size(), real.size());
    // Taken in the order of the real names, or of the first calls, the numbers go up from
    // one caller to the next about as often as down (always, were they dealt in that
    // order); in the second run most callers are under another number.
    auto share_going_up = [](std::vector<std::pair<std::string, std::size_t>> numbered) {
        std::sort(numbered.begin(), numbered.end());
        std::size_t up = 0;
        for (std::size_t k = 1; k < numbered.size(); ++k) up += numbered[k].second > numbered[k - 1].second;
        return static_cast<double>(up) / static_cast<double>(numbered.size() - 1);
    };
    std::vector<std::pair<std::string, std::size_t>> by_name, by_first_call;  // the order's key, the number
    std::size_t same_number = 0;
    for (const auto& [figures, name] : real) {
        ASSERT_EQ(dealt.count(figures), 1u) << name;
        const std::size_t number = std::stoul(dealt.at(figures).substr(7));
        by_name.emplace_back(name, number);
        // The figures: the period's two fields, the name's empty place, calls, days, first_call...
        std::vector<std::string> fields;
        std::istringstream in(figures);
        for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
        by_first_call.emplace_back(fields.at(5), number);
        same_number += redealt.count(figures) != 0 && redealt.at(figures) == dealt.at(figures);
    }
    for (const auto* order : {&by_name, &by_first_call}) {
        EXPECT_GT(share_going_up(*order), 0.3);
        EXPECT_LT(share_going_up(*order), 0.7);
    }
    EXPECT_LT(same_number, real.size() / 10);
}

}  // namespace
}  // namespace talvor
