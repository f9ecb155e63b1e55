// A date window over a generated log gives what a run over the log cut to that window by
// hand gives, for --since and --until, for --days, and with the log from a pipe.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/cut_log.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace std::chrono;
using testing::read_file;
using testing::temp_dir;
using testing::write_file;

// A shell line in `dir` with TALVOR as $T, its standard error added to err.txt; its status.
int logged_shell(const temp_dir& dir, const std::string& line) {
    return testing::shell(dir, line + " 2>>err.txt");
}

// The two bulletins and the JSON record of base B, the record without what tells the
// runs apart (the log's path and lines, the window, the time it was written); the
// report's series apart (null when no report was asked for), without the window's words.
struct outcome {
    std::string bbs, clr, json, report;
};
outcome outcome_of(const temp_dir& dir, const std::string& base) {
    nlohmann::json j = nlohmann::json::parse(read_file(dir / (base + ".json")));
    j.erase("window");
    j.erase("log");
    j.erase("generated_at");
    nlohmann::json series = j.value("report", nlohmann::json());
    if (series.is_object()) series.erase("covers");
    const std::string report = series.dump(1);
    j.erase("report");
    return {read_file(dir / (base + ".BBS")), read_file(dir / (base + ".CLR")), j.dump(1), report};
}

void expect_same(const outcome& got, const outcome& want) {
    EXPECT_EQ(got.bbs, want.bbs);
    EXPECT_EQ(got.clr, want.clr);
    EXPECT_EQ(got.json, want.json);
}

sys_days day(int y, unsigned m, unsigned d) { return sys_days(year(y) / month(m) / std::chrono::day(d)); }

struct generated_log {
    temp_dir dir;
    std::string text;
    explicit generated_log(int seed) {
        EXPECT_EQ(logged_shell(dir, std::string("'") + TALVOR_LOG_MAKER + "' --seed " + std::to_string(seed) +
                                            " --size 400K --start 11-20-99 --days 90 -o gen.log"),
                  0);
        // Lines before the first call, and a call without a date in the middle of the
        // log: neither counts once a window is given.
        std::string log = read_file(dir / "gen.log");
        const std::size_t middle = log.find("CALLER #", log.size() / 2);
        log.insert(middle, "CALLER #1\r\nDownloaded FOO.ZIP\r\nExecuted Door A\r\n");
        text = "Downloaded EARLY.ZIP\r\nExecuted Door B\r\n" + log;
        write_file(dir / "full.log", text);
    }
    // A run over the log cut by hand to [since, until], with the report's series.
    outcome cut_run(sys_days since, sys_days until, const std::string& base) {
        write_file(dir / (base + ".log"), testing::cut_log(text, since, until));
        EXPECT_EQ(logged_shell(dir, "mkdir " + base + ".csv && $T --csv " + base + ".csv --json " + base + ".json " +
                                        base + ".log " + base),
                  0)
            << read_file(dir / "err.txt");
        return outcome_of(dir, base);
    }
};

TEST(DateWindow, SinceAndUntilCountTheCallsOfTheWindow) {
    generated_log g(15);
    struct example {
        const char* options;
        sys_days since, until;
    } examples[] = {
        {"--since 12-10-99 --until 01-05-2000", day(1999, 12, 10), day(2000, 1, 5)},
        {"--since 01-01-00", day(2000, 1, 1), day(9999, 12, 31)},
        {"--until 11-30-1999", day(1, 1, 1), day(1999, 11, 30)},
        {"--since 12-24-99 --until 12-24-99", day(1999, 12, 24), day(1999, 12, 24)},
        {"--since 01-01-2030", day(2030, 1, 1), day(9999, 12, 31)},  // no call at all
    };
    int n = 0;
    for (const example& e : examples) {
        SCOPED_TRACE(e.options);
        const std::string base = "W" + std::to_string(n), cut = "C" + std::to_string(n++);
        ASSERT_EQ(logged_shell(g.dir, "$T " + std::string(e.options) + " --json " + base + ".json full.log " + base), 0)
            << read_file(g.dir / "err.txt");
        const outcome cut_outcome = g.cut_run(e.since, e.until, cut);
        expect_same(outcome_of(g.dir, base), cut_outcome);
        // The report's series too: counted over the window's calls only.
        ASSERT_EQ(logged_shell(g.dir, "mkdir R" + base + " && $T " + std::string(e.options) + " --csv R" + base +
                                          " --json R" + base + ".json full.log R" + base),
                  0);
        EXPECT_EQ(outcome_of(g.dir, "R" + base).report, cut_outcome.report);
        EXPECT_NE(cut_outcome.report, "null");
        const nlohmann::json j = nlohmann::json::parse(read_file(g.dir / (base + ".json")));
        EXPECT_EQ(j.at("log").at("lines_read"), std::count(g.text.begin(), g.text.end(), '\n'));  // the whole log
        EXPECT_FALSE(j.at("window").is_null());
    }
    // The window leaves most calls out and keeps some.
    const nlohmann::json first = nlohmann::json::parse(read_file(g.dir / "W0.json"));
    EXPECT_GT(first.at("calls").at("callers"), 10);
    EXPECT_EQ(first.at("first_call").at("date").get<std::string>().substr(0, 5), "12-10");
}

// --month: the calendar month, as --since and --until of its first and last day give it.
TEST(DateWindow, AMonthIsItsFirstToItsLastDay) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG",
               "CALLER #1\r\nA called at 10:00:00 on 09-30-93\r\nCALLER #2\r\nB called at 10:00:00 on 10-01-93\r\n"
               "CALLER #3\r\nC called at 10:00:00 on 10-31-93\r\nCALLER #4\r\nD called at 10:00:00 on 11-01-93\r\n");
    ASSERT_EQ(logged_shell(dir, "$T --month 1993-10 --json M.json . M </dev/null >/dev/null"), 0)
        << read_file(dir / "err.txt");
    ASSERT_EQ(logged_shell(dir, "$T --since 1993-10-01 --until 10-31-93 --json S.json . S </dev/null >/dev/null"), 0);
    expect_same(outcome_of(dir, "M"), outcome_of(dir, "S"));
    const nlohmann::json j = nlohmann::json::parse(read_file(dir / "M.json"));
    EXPECT_EQ(j.at("calls").at("callers"), 2);
    EXPECT_EQ(j.at("window").at("since_iso"), "1993-10-01");
    EXPECT_EQ(j.at("window").at("until_iso"), "1993-10-31");
}

// --days N: the N days up to the last call of the log, from a file and from a pipe.
TEST(DateWindow, DaysUpToTheLastCall) {
    generated_log g(16);
    sys_days last{};
    for (const testing::log_call& c : testing::calls_of(g.text))
        if (c.date) last = *c.date;
    const outcome want = g.cut_run(last - days(29), last, "C");
    ASSERT_EQ(logged_shell(g.dir, "$T --days 30 --json F.json full.log F"), 0) << read_file(g.dir / "err.txt");
    expect_same(outcome_of(g.dir, "F"), want);
    ASSERT_EQ(logged_shell(g.dir, "cat full.log | $T --days 30 --json P.json - P"), 0) << read_file(g.dir / "err.txt");
    expect_same(outcome_of(g.dir, "P"), want);
    ASSERT_EQ(logged_shell(g.dir, "mkfifo fifo && (cat full.log >fifo &) && $T --days 30 --json Q.json fifo Q"), 0)
        << read_file(g.dir / "err.txt");
    expect_same(outcome_of(g.dir, "Q"), want);
    ASSERT_EQ(logged_shell(g.dir, "mkdir R && $T --days 30 --csv R --json R.json full.log R"), 0);
    EXPECT_EQ(outcome_of(g.dir, "R").report, want.report);
    const nlohmann::json j = nlohmann::json::parse(read_file(g.dir / "P.json"));
    EXPECT_EQ(j.at("window").at("days"), 30);
    auto text_of = [](sys_days d) {
        const year_month_day ymd(d);
        char text[16];
        std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
        return std::string(text);
    };
    EXPECT_EQ(j.at("window").at("until"), text_of(last));
    EXPECT_EQ(j.at("window").at("since"), text_of(last - days(29)));

    // A log without a dated call: no call counts, and the window has no ends.
    write_file(g.dir / "undated.log", "CALLER #1\r\nDownloaded X\r\n");
    ASSERT_EQ(logged_shell(g.dir, "$T --days 30 --json U.json undated.log U"), 0);
    const nlohmann::json u = nlohmann::json::parse(read_file(g.dir / "U.json"));
    EXPECT_EQ(u.at("calls").at("callers"), 0);
    EXPECT_EQ(u.at("general").at("downloads"), 0);
    EXPECT_TRUE(u.at("window").at("since").is_null() && u.at("window").at("until").is_null());
}

}  // namespace
}  // namespace talvor
