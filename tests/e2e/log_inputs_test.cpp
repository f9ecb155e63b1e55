// The log named three ways: its directory, the file itself, or "-" for standard input.
// Each gives the same bulletins.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "robustness/pty_program.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::shell;
using testing::temp_dir;
namespace fs = std::filesystem;

TEST(LogInputs, DirectoryFileAndStandardInputGiveTheSameBulletins) {
    temp_dir dir;
    fs::create_directory(dir / "board");
    const std::string generate = std::string("'") + TALVOR_LOG_MAKER + "' --seed 15 --size 300K -o board/callers.log";
    ASSERT_EQ(shell(dir, generate), 0);
    fs::copy_file(dir / "board/callers.log", dir / "old.log");
    struct example {
        const char* base;
        const char* command;  // after "$T --json <base>.json "
        const char* log_path;
    } examples[] = {
        {"DIR", "board DIR", "board/callers.log"},
        {"FILE", "old.log FILE", "old.log"},
        {"FILE_IN_DIR", "board/callers.log FILE_IN_DIR", "board/callers.log"},
        {"PIPE", "- PIPE <old.log", "-"},  // redirected: standard input is the file
        {"PIPE2", "- PIPE2", "-"},          // with cat in front: a pipe of unknown length
    };
    std::string bbs, clr, json_without_path;
    for (const example& e : examples) {
        SCOPED_TRACE(e.command);
        std::string line = "$T --json " + std::string(e.base) + ".json " + e.command + " >/dev/null 2>err.txt";
        if (std::string(e.base) == "PIPE2") line = "cat old.log | " + line;
        ASSERT_EQ(shell(dir, line), 0) << read_file(dir / "err.txt");
        nlohmann::json j = nlohmann::json::parse(read_file(dir / (std::string(e.base) + ".json")));
        EXPECT_EQ(j.at("log").at("path"), e.log_path);
        j["log"].erase("path");
        j.erase("generated_at");  // the time of each run
        if (bbs.empty()) {
            bbs = read_file(dir / (std::string(e.base) + ".BBS"));
            clr = read_file(dir / (std::string(e.base) + ".CLR"));
            json_without_path = j.dump();
            EXPECT_GT(j.at("calls").at("callers").get<int>(), 100);
        }
        EXPECT_EQ(read_file(dir / (std::string(e.base) + ".BBS")), bbs);
        EXPECT_EQ(read_file(dir / (std::string(e.base) + ".CLR")), clr);
        EXPECT_EQ(j.dump(), json_without_path);
    }
}

TEST(LogInputs, ALogThatCannotBeOpened) {
    temp_dir dir;
    fs::create_directory(dir / "empty");
    struct example {
        const char* command;
        const char* message;  // on standard output
        const char* reason;   // on standard error
    } examples[] = {
        {"no/such OUT", "Cannot open: \"NO/SUCH/CALLERS.LOG\"\n",
         "talvor: cannot open 'no/such/CALLERS.LOG': No such file or directory\n"},
        {"empty OUT", "Cannot open: \"EMPTY/CALLERS.LOG\"\n",
         "talvor: cannot open 'empty/CALLERS.LOG': No such file or directory\n"},
        {"- OUT <&-", "Cannot open: \"-\"\n", "talvor: cannot open '-': Bad file descriptor\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.command);
        EXPECT_EQ(shell(dir, "$T " + std::string(e.command) + " >out.txt 2>err.txt"), 255);
        EXPECT_EQ(read_file(dir / "out.txt"), e.message);
        EXPECT_EQ(read_file(dir / "err.txt"), e.reason);
        EXPECT_FALSE(fs::exists(dir / "OUT.BBS"));
    }
}

// With --days the log is read twice; from a pipe it is first copied to a temporary file
// in $TMPDIR. Where none can be made there, the reason names that directory; where one
// can, nothing is left in it.
TEST(LogInputs, DaysWithTheLogOnAPipeCopiesItToATemporaryFile) {
    temp_dir dir;
    testing::write_file(dir / "old.log", "CALLER #1\r\nJohn Doe called at 18:02:11 on 12-31-99\r\n");
    testing::write_file(dir / "a-file", "");
    struct example {
        const char* tmpdir;  // as the shell reads it
        const char* reason;  // on standard error
    } examples[] = {
        {"/nonexistent", "talvor: cannot create a temporary file in '/nonexistent': No such file or directory\n"},
        {"a-file", "talvor: cannot create a temporary file in 'a-file': Not a directory\n"},
        {"\"$(printf 'no\\033such')\"",
         "talvor: cannot create a temporary file in 'no'$'\\033''such': No such file or directory\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.tmpdir);
        const std::string line = "cat old.log | TMPDIR=" + std::string(e.tmpdir) + " $T --days 7 - OUT >out.txt 2>err.txt";
        EXPECT_EQ(shell(dir, line), 255);
        EXPECT_EQ(read_file(dir / "out.txt"), "Cannot read: \"-\"\n");
        EXPECT_EQ(read_file(dir / "err.txt"), e.reason);
        EXPECT_FALSE(fs::exists(dir / "OUT.BBS"));
    }
    fs::create_directory(dir / "tmp");
    ASSERT_EQ(shell(dir, "cat old.log | TMPDIR=tmp $T --days 7 --json OUT.json - OUT >out.txt 2>err.txt"), 0)
        << read_file(dir / "err.txt");
    EXPECT_EQ(nlohmann::json::parse(read_file(dir / "OUT.json")).at("calls").at("callers"), 1);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// On a terminal the keys are read from standard input: it cannot be the log as well.
TEST(LogInputs, StandardInputThatIsTheTerminalIsRefused) {
    temp_dir dir;
    testing::pty_options options;
    options.args = {"-", dir / "OUT"};
    options.stderr_file = dir / "err.txt";
    testing::pty_program program(options);
    ASSERT_TRUE(program.pump(10000));
    EXPECT_TRUE(program.exited_with(255)) << program.how_it_ended();
    EXPECT_NE(program.output.find("Cannot open: \"-\""), std::string::npos);
    EXPECT_EQ(read_file(dir / "err.txt"), "talvor: cannot open '-': standard input is a terminal\n");
    EXPECT_FALSE(fs::exists(dir / "OUT.BBS"));
}

}  // namespace
}  // namespace talvor
