// The history through the program: a log fed in pieces gives the store one run gives, the
// report from a store is the report of the logs it took, texts that are not what the
// store took are refused, archives are imported in any order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "history/history_runs.h"
#include "history/schema.h"
#include "history/schema_1_fixture.h"
#include "history/schema_2_fixture.h"

namespace talvor::testing {
namespace {

// The log's first `size` bytes as CALLERS.LOG, gzipped or not.
void write_log(const temp_dir& dir, const std::string& log, std::size_t size, bool compressed) {
    write_file(dir / "CALLERS.LOG", log.substr(0, size));
    if (compressed) {
        ASSERT_EQ(shell(dir, "gzip -nf CALLERS.LOG && mv CALLERS.LOG.gz CALLERS.LOG"), 0);
    }
}

// A log cut anywhere (inside lines too) into k pieces, the board's log growing by one
// piece a night, gives after the k runs the store one run over the whole log gives, and
// every night's report is the report of the log as it stood.
TEST(HistoryRuns, ALogTakenInPiecesGivesTheStoreOfOneRun) {
    temp_dir dir;
    const std::string log = generated_log(dir, 5, "120K");
    ASSERT_FALSE(log.empty());
    ASSERT_EQ(
        run_binary(dir, "--history whole.db " + (dir / "gen5.log") + " W --report whole.html --json whole.json").status,
        0);
    const std::string whole = store_dump(dir / "whole.db");
    ASSERT_EQ(run_binary(dir, (dir / "gen5.log") + " P --report plain.html --json plain.json").status, 0);
    EXPECT_EQ(report_of(dir / "whole.json"), report_of(dir / "plain.json"));
    ASSERT_FALSE(report_of(dir / "whole.json").is_null());

    std::mt19937 random(11);
    for (const bool compressed : {false, true})
        for (int trial = 0; trial < 3; ++trial) {
            SCOPED_TRACE(std::string(compressed ? "gzipped" : "plain") + " trial " + std::to_string(trial));
            const int k = 2 + static_cast<int>(random() % 5);
            std::vector<std::size_t> cuts;
            for (int n = 1; n < k; ++n) cuts.push_back(1 + random() % (log.size() - 1));
            std::sort(cuts.begin(), cuts.end());
            cuts.push_back(log.size());
            std::remove((dir / "pieces.db").c_str());
            for (const std::size_t cut : cuts) {
                write_log(dir, log, cut, compressed);
                const binary_run r =
                    run_binary(dir, "--history pieces.db CALLERS.LOG N --report night.html --json night.json");
                ASSERT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(store_number(dir / "pieces.db", "SELECT left_bytes FROM run_source ORDER BY rowid DESC"),
                          static_cast<std::int64_t>(cut - (log.rfind('\n', cut - 1) + 1)));
                write_file(dir / "asis.log", log.substr(0, log.rfind('\n', cut - 1) + 1));
                ASSERT_EQ(run_binary(dir, "asis.log A --report asis.html --json asis.json").status, 0);
                EXPECT_EQ(report_of(dir / "night.json"), report_of(dir / "asis.json")) << "cut at " << cut;
                ASSERT_FALSE(report_of(dir / "night.json").is_null());
            }
            EXPECT_EQ(store_dump(dir / "pieces.db"), whole);
            EXPECT_EQ(run_binary(dir, "--history pieces.db --check").status, 0);
        }
}

// A run on a log that has not changed adds nothing, nor does the log's .gz copy, which
// is the same text (said in a note); the store's facts stay byte for byte.
TEST(HistoryRuns, ReRunsAndCopiesAddNothing) {
    temp_dir dir;
    const std::string log = generated_log(dir, 6, "40K");
    const std::size_t earlier = line_ends(log)[300];
    write_file(dir / "CALLERS.LOG", log.substr(0, earlier));
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N").status, 0);
    write_file(dir / "earlier.log", log.substr(0, earlier));
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N").status, 0);
    const std::string once = store_dump(dir / "b.db");
    ASSERT_EQ(store_number(dir / "b.db", "SELECT count(*) FROM source_range"), 2);
    const binary_run again = run_binary(dir, "--history b.db CALLERS.LOG N");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "");
    // The copy, and the log as an earlier run took it: the same texts.
    ASSERT_EQ(shell(dir, "gzip -nc CALLERS.LOG >copy.gz"), 0);
    const binary_run copy = run_binary(dir, "--history b.db --import copy.gz earlier.log");
    EXPECT_EQ(copy.status, 0);
    EXPECT_NE(copy.err.find("talvor: 'copy.gz' is already in the history (taken on "), std::string::npos) << copy.err;
    EXPECT_NE(copy.err.find("talvor: 'earlier.log' is already in the history (taken on "), std::string::npos)
        << copy.err;
    EXPECT_EQ(store_dump(dir / "b.db"), once);
    EXPECT_EQ(store_number(dir / "b.db", "SELECT count(*) FROM run"), 4);
    EXPECT_EQ(store_number(dir / "b.db", "SELECT count(*) FROM source"), 1);
}

// A log that shrank, or was changed within the bytes the store took (beyond its first
// 4 KB, else it would be a new text), is refused before anything is read: exit 255, the
// reason, no bulletin, the store as it was. --history-accept takes it as a new text.
TEST(HistoryRuns, ShrunkAndEditedLogsAreRefused) {
    temp_dir dir;
    const std::string log = generated_log(dir, 7, "60K");
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG FIRST").status, 0);
    const std::string before = store_dump(dir / "b.db");
    const std::vector<std::size_t> ends = line_ends(log);
    std::string edited = log;
    edited[30000] = edited[30000] == 'a' ? 'b' : 'a';
    struct refusal {
        const char* name;
        std::string text;
        std::string why;
    };
    const refusal table[] = {
        {"shrunk", log.substr(0, ends[ends.size() / 2] + 5), "it shrank"},
        {"edited", edited, "its first " + std::to_string(ends.back()) + " bytes differ"},
    };
    for (const refusal& r : table) {
        SCOPED_TRACE(r.name);
        write_file(dir / "CALLERS.LOG", r.text);
        const binary_run run = run_binary(dir, "--history b.db CALLERS.LOG SECOND");
        EXPECT_EQ(run.status, 255);
        EXPECT_NE(run.err.find("talvor: 'CALLERS.LOG' is not the text the history took on "), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(": " + r.why + "; see --history-accept\n"), std::string::npos) << run.err;
        struct stat st {};
        EXPECT_NE(::stat((dir / "SECOND.BBS").c_str(), &st), 0);
        EXPECT_EQ(store_dump(dir / "b.db"), before);
    }
    const binary_run accepted = run_binary(dir, "--history b.db --history-accept CALLERS.LOG SECOND");
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_NE(accepted.err.find("as a new text (--history-accept)"), std::string::npos) << accepted.err;
    EXPECT_EQ(store_number(dir / "b.db", "SELECT count(*) FROM source"), 2);
}

// A log of several digest blocks, grown and then edited in a block the first run took:
// the blocks digested for one run are those of the next, and the edit is found.
TEST(HistoryRuns, AnEditInALongLogsTakenBlocksIsFound) {
    temp_dir dir;
    const std::string log = generated_log(dir, 16, "3M");
    const std::vector<std::size_t> ends = line_ends(log);
    const std::size_t first = ends[ends.size() * 2 / 3];
    write_file(dir / "CALLERS.LOG", log.substr(0, first));
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N").status, 0);
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_EQ(run_binary(dir, "--history b.db --threads 3 CALLERS.LOG N").status, 0);
    EXPECT_EQ(store_number(dir / "b.db", "SELECT count(*) FROM source_range"), 2);
    std::string edited = log;
    edited[(1 << 20) + 5000] ^= 0x20;
    write_file(dir / "CALLERS.LOG", edited);
    const binary_run r = run_binary(dir, "--history b.db CALLERS.LOG N");
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("its first " + std::to_string(log.size()) + " bytes differ"), std::string::npos) << r.err;
}

// Archives come in any order, gzipped or not, between the nightly runs: the store is the
// same whatever the order, and its report is that of the logs one after another.
TEST(HistoryRuns, ImportsInAnyOrderGiveOneStoreAndTheReportOfTheLogs) {
    temp_dir dir;
    const std::string log = generated_log(dir, 8, "150K");
    // Four archives cut where calls begin (a rotation ends a call), then a log that grows.
    std::vector<std::size_t> starts = call_starts(log);
    ASSERT_GT(starts.size(), 100u);
    const std::vector<std::size_t> cut = {0, starts[20], starts[50], starts[60], starts[80], starts[90], log.size()};
    for (int k = 0; k < 4; ++k) write_file(dir / ("A" + std::to_string(k)), log.substr(cut[k], cut[k + 1] - cut[k]));
    ASSERT_EQ(shell(dir, "gzip -n A1 A3"), 0);
    const std::string current = log.substr(cut[4]);
    write_file(dir / "all.log", log);
    ASSERT_EQ(run_binary(dir, "all.log P --report plain.html --json plain.json").status, 0);

    struct step {
        const char* archives;  // imported, or none: a nightly run on the log grown to `night`
        int night;
    };
    const std::vector<std::vector<step>> orders = {
        {{"A0 A1.gz A2 A3.gz", 0}, {nullptr, 1}, {nullptr, 2}},
        {{nullptr, 1}, {"A3.gz A1.gz", 0}, {nullptr, 2}, {"A2 A0", 0}},
        {{"A2", 0}, {nullptr, 2}, {"A0 A3.gz A1.gz A2", 0}},
    };
    std::string first;
    for (std::size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE("order " + std::to_string(o));
        const std::string db = "o" + std::to_string(o) + ".db";
        for (const step& s : orders[o]) {
            if (s.archives != nullptr) {
                const binary_run r = run_binary(dir, "--history " + db + " --import " + s.archives);
                ASSERT_EQ(r.status, 0) << r.err;
                continue;
            }
            write_file(dir / "CALLERS.LOG", current.substr(0, s.night == 1 ? cut[5] - cut[4] : current.size()));
            ASSERT_EQ(
                run_binary(dir, "--history " + db + " CALLERS.LOG N --report store.html --json store.json").status, 0);
        }
        // The report after the last step: a run on the log as it stands, which adds nothing.
        ASSERT_EQ(run_binary(dir, "--history " + db + " CALLERS.LOG N --report store.html --json store.json").status,
                  0);
        const std::string dump = store_dump(dir / db);
        if (o == 0) first = dump;
        EXPECT_EQ(dump, first);
        EXPECT_EQ(report_of(dir / "store.json"), report_of(dir / "plain.json"));
        ASSERT_FALSE(report_of(dir / "store.json").is_null());
    }
}

// The board rotates its log: the archive holds what the last night took and the lines
// after it, the new log a new text. Without the archive the store lacks those lines;
// imported later, the archive adds exactly them.
TEST(HistoryRuns, ARotatedLogWithAndWithoutItsArchive) {
    temp_dir dir;
    const std::string log = generated_log(dir, 9, "80K");
    const std::vector<std::size_t> starts = call_starts(log);
    const std::size_t last_night = starts[100], rotated = starts[130];
    write_file(dir / "all.log", log);
    ASSERT_EQ(run_binary(dir, "all.log P --report plain.html --json plain.json").status, 0);
    write_file(dir / "CALLERS.LOG", log.substr(0, last_night));
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N").status, 0);
    write_file(dir / "CALLERS.1", log.substr(0, rotated));
    ASSERT_EQ(shell(dir, "gzip -n CALLERS.1"), 0);
    write_file(dir / "CALLERS.LOG", log.substr(rotated));
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N --report without.html --json without.json").status, 0);
    const nlohmann::json without = report_of(dir / "without.json");
    EXPECT_NE(without, report_of(dir / "plain.json"));
    EXPECT_EQ(store_number(dir / "b.db", "SELECT sum(taken) FROM source"),
              static_cast<std::int64_t>(last_night + log.size() - rotated));
    ASSERT_EQ(run_binary(dir, "--history b.db --import CALLERS.1.gz").status, 0);
    ASSERT_EQ(run_binary(dir, "--history b.db CALLERS.LOG N --report with.html --json with.json").status, 0);
    EXPECT_EQ(report_of(dir / "with.json"), report_of(dir / "plain.json"));
    ASSERT_FALSE(without.is_null());
    EXPECT_EQ(store_number(dir / "b.db", "SELECT count(*) FROM source_range"), 3);
}

// Through a date window, the report from the store is that of the log through it.
TEST(HistoryRuns, AWindowsReportFromTheStoreIsTheLogsThroughIt) {
    temp_dir dir;
    generated_log(dir, 10, "100K");
    for (const char* window : {"--month 1993-10", "--since 09-15-93 --until 10-03-93", "--since 11-01-93"}) {
        SCOPED_TRACE(window);
        ASSERT_EQ(
            run_binary(dir, "--history w.db gen10.log N " + std::string(window) + " --report s.html --json s.json")
                .status,
            0);
        ASSERT_EQ(run_binary(dir, "gen10.log P " + std::string(window) + " --report p.html --json p.json").status, 0);
        EXPECT_EQ(report_of(dir / "s.json"), report_of(dir / "p.json"));
        ASSERT_FALSE(report_of(dir / "s.json").is_null());
    }
}

// A store of years, its days read in ranges on several threads and added up: the report
// is still that of the log, whole and through a window.
TEST(HistoryRuns, AStoreOfYearsReadInRangesGivesTheLogsReport) {
    temp_dir dir;
    generated_log(dir, 17, "600K", "01-01-90", 2500);
    ASSERT_EQ(run_binary(dir, "--history y.db gen17.log N").status, 0);
    ASSERT_GE(store_number(dir / "y.db", "SELECT count(*) FROM day_counts"), 1024);
    for (const char* window : {"", "--since 06-01-91 --until 12-31-94"}) {
        SCOPED_TRACE(window);
        const std::string w(window);
        ASSERT_EQ(
            run_binary(dir, "--history y.db --threads 4 gen17.log N " + w + " --report s.html --json s.json").status,
            0);
        ASSERT_EQ(run_binary(dir, "gen17.log P " + w + " --report p.html --json p.json").status, 0);
        EXPECT_EQ(report_of(dir / "s.json"), report_of(dir / "p.json"));
        ASSERT_FALSE(report_of(dir / "s.json").is_null());
    }
}

// Command lines the history refuses, before anything is read or written.
TEST(HistoryRuns, BadHistoryCommandLinesAreRefused) {
    temp_dir dir;
    write_file(dir / "L", "CALLER #1\r\nJohn Doe called at 18:02:11 on 11-02-93\r\n");
    struct bad {
        const char* args;
        const char* message;
    };
    const bad table[] = {
        {"--import L", "talvor: option '--import' needs '--history'\n"},
        {"--check", "talvor: option '--check' needs '--history'\n"},
        {"--history-accept L N", "talvor: option '--history-accept' needs '--history'\n"},
        {"--history b.db --import", "talvor: option '--import' needs the logs to add\n"},
        {"--history b.db --check L", "talvor: option '--check' takes no log\n"},
        {"--history b.db --import --check L", "talvor: options '--import' and '--check' cannot be given together\n"},
        {"--history b.db --import L --report r.html",
         "talvor: option '--import' writes no output (run --history on the log for them)\n"},
        {"--history b.db --history-wait x L N",
         "talvor: option '--history-wait' takes a whole number of seconds from 0 to 86400, not 'x'\n"},
    };
    for (const bad& b : table) {
        SCOPED_TRACE(b.args);
        const binary_run r = run_binary(dir, b.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), b.message);
        EXPECT_FALSE(std::filesystem::exists(dir / "b.db"));
    }
    // A log on a pipe has no text to keep: refused before the bulletins are written.
    const binary_run piped = run_binary(dir, "--history b.db - N <L");
    EXPECT_EQ(piped.status, 255);
    EXPECT_NE(piped.err.find("the history takes a log that is a file"), std::string::npos) << piped.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "N.BBS"));
}

// A store of schema 1 is copied, migrated, and then takes a log as any store does: the
// report is that of its facts and the log's together.
TEST(HistoryRuns, AMigratedStoreTakesTheNextLog) {
    temp_dir dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "old.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, schema_1_fixture, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    generated_log(dir, 18, "20K", "01-01-95", 5);
    const binary_run r = run_binary(dir, "--history old.db gen18.log N --report s.html --json s.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(store_number(dir / "old.db.v1.bak", "PRAGMA user_version"), 1);
    EXPECT_EQ(store_number(dir / "old.db", "PRAGMA user_version"), store_schema);
    ASSERT_EQ(run_binary(dir, "gen18.log P --report p.html --json p.json").status, 0);
    const nlohmann::json store = report_of(dir / "s.json"), log = report_of(dir / "p.json");
    ASSERT_FALSE(store.is_null());
    // The fixture's day (11-02-93: three calls of John Doe) before the log's.
    EXPECT_EQ(store["callers"]["distinct"].get<int>(), log["callers"]["distinct"].get<int>() + 1);
    EXPECT_EQ(store["days"][0]["date"], "1993-11-02");
    EXPECT_EQ(store["days"][0]["calls"], 3);
    EXPECT_EQ(run_binary(dir, "--history old.db --check").status, 255);  // the fixture's day has no range
}

// A store of schema 2 is copied and migrated; the call it left open (in the open call's
// old format) goes on with the lines the log gained, and the minutes, endings, bytes and
// nodes by hour of those lines are counted: its report is the whole log's.
TEST(HistoryRuns, ASchemaTwoStoreMigratedGoesOnWithItsOpenCall) {
    temp_dir dir;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "old.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, schema_2_fixture, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string later =
        "Zmodem D/L B.ZIP 5000 bytes, 9600 bps:1000 cps\r\nCarrier lost\r\nMinutes used: 7\r\n"
        "CALLER #3\r\nANN SMITH called at 23:10:00 on 11-04-93\r\nConnected at 14400 bps using Node 3\r\n"
        "Zmodem U/L C.ZIP 2000 bytes, 14400 bps:1500 cps\r\nLogged off normally\r\nMinutes used: 12\r\n";
    write_file(dir / "CALLERS.LOG", schema_2_log + later);
    const binary_run r = run_binary(dir, "--history old.db CALLERS.LOG N --report s.html --json s.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(store_number(dir / "old.db.v2.bak", "PRAGMA user_version"), 2);
    EXPECT_EQ(store_number(dir / "old.db", "PRAGMA user_version"), store_schema);
    EXPECT_EQ(store_number(dir / "old.db", "SELECT count(*) FROM source_range"), 2);  // the text grew
    // 11-03-93: ANN's call of the fixture without an ending, BEN's open one lost its carrier.
    EXPECT_EQ(store_number(dir / "old.db", "SELECT minutes FROM day_counts WHERE day = 8707"), 7);
    EXPECT_EQ(store_number(dir / "old.db", "SELECT download_bytes FROM day_counts WHERE day = 8707"), 5000);
    EXPECT_EQ(store_number(dir / "old.db", "SELECT calls FROM day_endings WHERE day = 8707 AND ending = 'no_ending'"),
              1);
    EXPECT_EQ(
        store_number(dir / "old.db", "SELECT calls FROM day_endings WHERE day = 8707 AND ending = 'carrier_lost'"), 1);
    EXPECT_EQ(store_number(dir / "old.db", "SELECT minutes FROM day_node_hours WHERE day = 8707 AND node = 1"), 7);
    EXPECT_EQ(store_number(dir / "old.db", "SELECT calls FROM day_node_hours WHERE day = 8707 AND node = 2"), 1);
    EXPECT_EQ(store_number(dir / "old.db", "SELECT minutes FROM callers WHERE name = 'BEN JONES'"), 7);
    ASSERT_EQ(run_binary(dir, "CALLERS.LOG P --report p.html --json p.json").status, 0);
    const nlohmann::json store = report_of(dir / "s.json");
    ASSERT_FALSE(store.is_null());
    EXPECT_EQ(store, report_of(dir / "p.json"));
    EXPECT_EQ(store["glance"]["minutes"], 19);
    EXPECT_EQ(run_binary(dir, "--history old.db --check").status, 0);
    // The next night's run on the same log adds nothing.
    const std::string once = store_dump(dir / "old.db");
    ASSERT_EQ(run_binary(dir, "--history old.db CALLERS.LOG N").status, 0);
    EXPECT_EQ(store_dump(dir / "old.db"), once);
}

// --check says a sound store is sound, with what it holds.
TEST(HistoryRuns, TheCheckSaysWhatASoundStoreHolds) {
    temp_dir dir;
    generated_log(dir, 12, "30K", "01-01-95", 10);
    ASSERT_EQ(run_binary(dir, "--history b.db gen12.log N").status, 0);
    const binary_run check = run_binary(dir, "--history b.db --check");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out.rfind("talvor: the history 'b.db' is sound: 1 sources, 11 days, ", 0), 0u) << check.out;
    const binary_run none = run_binary(dir, "--history none.db --check");
    EXPECT_EQ(none.status, 255);
    EXPECT_NE(none.err.find("there is no store"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace talvor::testing
