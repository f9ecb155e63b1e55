// Runs in which no call is counted (an empty log, a file that is no caller log, random
// bytes, a window without a call): by default bulletins of zeros and a warning that says
// why; with --keep-if-no-call nothing is written at all, every earlier output kept byte
// for byte, and the warning says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::binary_run;
using testing::read_file;
using testing::run_binary;
using testing::temp_dir;
using testing::write_file;

const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";
// Every output a run can write, into out/ (the CSV tables into out/csv/).
const std::string every_output = "--json out/B.json --html out/B.html --report out/report.html --csv out/csv";

// Every file under `root` and its bytes, so that two looks can be compared whole.
std::map<std::string, std::string> files_under(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        files[entry.path().string()] = entry.is_regular_file() ? read_file(entry.path().string()) : "<not a file>";
    return files;
}

std::string random_bytes(std::size_t size) {
    std::mt19937 generator(33);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

struct no_call_log {
    const char* what;
    std::string bytes;
};
const no_call_log no_call_logs[] = {
    {"an empty log", ""},
    {"a file that is no caller log", "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"},
    {"random bytes", random_bytes(200000)},
};

// The sample's outputs in out/, made by a run with --keep-if-no-call: a log with calls is
// written as without it.
void good_outputs(const temp_dir& dir) {
    std::filesystem::create_directories(dir / "out/csv");
    const binary_run r = run_binary(dir, "--keep-if-no-call '" + examples + "' out/B " + every_output);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err, "");
    ASSERT_NE(read_file(dir / "out/B.BBS").find("from 10-04-93 at 14:49:37 to 11-03-93"), std::string::npos);
}

TEST(NoCallRun, ByDefaultTheBulletinsShowZerosAndAWarningSaysSo) {
    for (const no_call_log& log : no_call_logs) {
        SCOPED_TRACE(log.what);
        temp_dir dir;
        good_outputs(dir);
        write_file(dir / "no-call.log", log.bytes);
        const binary_run r = run_binary(dir, "no-call.log out/B " + every_output);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "talvor: no call found in 'no-call.log'; the bulletins show zeros\n");
        EXPECT_NE(read_file(dir / "out/B.BBS").find("Based on CALLERS.LOG data from  at  to  at "), std::string::npos);
        EXPECT_NE(read_file(dir / "out/B.json").find("\"callers\": 0"), std::string::npos);
    }
}

TEST(NoCallRun, KeepIfNoCallLeavesEveryEarlierFileAsItWas) {
    for (const no_call_log& log : no_call_logs) {
        SCOPED_TRACE(log.what);
        temp_dir dir;
        good_outputs(dir);
        const auto before = files_under(dir / "out");
        write_file(dir / "no-call.log", log.bytes);
        // Gzipped too, as a rotated log is kept.
        ASSERT_EQ(testing::shell(dir, "gzip -c no-call.log >no-call.log.gz"), 0);
        for (const char* name : {"no-call.log", "no-call.log.gz"}) {
            SCOPED_TRACE(name);
            const binary_run r = run_binary(dir, std::string("--keep-if-no-call ") + name + " out/B " + every_output);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "talvor: no call found in '" + std::string(name) + "'; the earlier files are kept\n");
            // Byte for byte, and nothing beside them: no lock file, no temporary.
            EXPECT_EQ(files_under(dir / "out"), before);
        }
    }
}

// Without earlier files nothing is made, and a record asked for on standard output is
// not written either: the run wrote nothing.
TEST(NoCallRun, KeepIfNoCallWithoutEarlierFilesMakesNone) {
    temp_dir dir;
    std::filesystem::create_directories(dir / "out/csv");
    write_file(dir / "empty.log", "");
    for (const char* json : {"out/B.json", "-"}) {
        SCOPED_TRACE(json);
        const binary_run r = run_binary(
            dir, std::string("empty.log out/B --keep-if-no-call --report out/report.html --csv out/csv --json ") + json);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "talvor: no call found in 'empty.log'; the earlier files are kept\n");
        EXPECT_EQ(files_under(dir / "out"), (std::map<std::string, std::string>{{dir / "out/csv", "<not a file>"}}));
    }
}

// A window that holds no call is named as the reason, not the log: the sample has calls.
TEST(NoCallRun, TheWarningNamesTheWindowThatHoldsNoCall) {
    const std::string sample = "'" + examples + "/CALLERS.LOG'";
    struct example {
        const char* options;
        std::string warning;
    } cases[] = {
        {"--month 2030-01", "no call in the window 01-01-2030 to 01-31-2030 of " + sample},
        {"--since 2030-01-01", "no call in the window from 01-01-2030 of " + sample},
        {"--until 1990-12-31", "no call in the window up to 12-31-1990 of " + sample},
    };
    for (const example& e : cases) {
        for (bool keep : {false, true}) {
            SCOPED_TRACE(std::string(e.options) + (keep ? " --keep-if-no-call" : ""));
            temp_dir dir;
            good_outputs(dir);
            const auto before = files_under(dir / "out");
            const binary_run r = run_binary(dir, std::string(e.options) + (keep ? " --keep-if-no-call '" : " '") +
                                                     examples + "' out/B " + every_output);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "talvor: " + e.warning +
                                 (keep ? "; the earlier files are kept\n" : "; the bulletins show zeros\n"));
            if (keep)
                EXPECT_EQ(files_under(dir / "out"), before);
            else
                EXPECT_NE(read_file(dir / "out/B.BBS").find("data from  at  to  at "), std::string::npos);
        }
    }
    // --days counts back from the last dated call: a log of calls without a date has none.
    temp_dir dir;
    write_file(dir / "undated.log", "CALLER #1\r\nat 2400 baud using Node 1\r\nCALLER #2\r\n");
    const binary_run r = run_binary(dir, "--days 7 undated.log B");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "talvor: no call with a date in 'undated.log' for --days 7; the bulletins show zeros\n");
    EXPECT_EQ(run_binary(dir, "undated.log B").err, "") << "without a window both calls count";
}

}  // namespace
}  // namespace talvor
