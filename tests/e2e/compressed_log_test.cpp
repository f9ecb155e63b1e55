// A log compressed with gzip, however it is named or handed over, gives the bulletins of
// the same log uncompressed; a damaged or cut-off one fails the run with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::run_binary;
using testing::shell;
using testing::temp_dir;
using testing::write_file;
namespace fs = std::filesystem;

// A log of many blocks (inflated in many reads), and its gzipped forms: whole, and in two
// members joined, as logs rotated and compressed one by one and then put together.
struct compressed_logs {
    temp_dir dir;
    compressed_logs() {
        fs::create_directory(dir / "board");
        const std::string make = std::string("'") + TALVOR_LOG_MAKER + "' --seed 23 --size 3M -o plain.log";
        EXPECT_EQ(shell(dir, make), 0);
        EXPECT_EQ(shell(dir, "gzip -c plain.log >whole.gz && gzip -c plain.log >board/CALLERS.LOG"), 0);
        EXPECT_EQ(shell(dir, "head -c 1000000 plain.log | gzip >a.gz && tail -c +1000001 plain.log | gzip -1 >b.gz"
                             " && cat a.gz b.gz >two.gz"),
                  0);
    }
};

TEST(CompressedLog, GivesTheBulletinsOfTheLogUncompressed) {
    compressed_logs logs;
    const temp_dir& dir = logs.dir;
    ASSERT_EQ(shell(dir, "$T plain.log PLAIN </dev/null && $T --days 30 plain.log PLAIN30 </dev/null"), 0);
    const struct {
        const char* what;
        const char* command;  // the base name of its bulletins is OUT, or OUT30 with --days 30
        bool days;
    } cases[] = {
        {"a file", "$T whole.gz OUT </dev/null", false},
        {"the directory's CALLERS.LOG", "$T board OUT </dev/null", false},
        {"two members joined", "$T two.gz OUT </dev/null", false},
        {"standard input from the file", "$T - OUT <whole.gz", false},
        {"a pipe", "cat two.gz | $T - OUT", false},
        {"a file, counting the last days", "$T --days 30 whole.gz OUT30 </dev/null", true},
        {"a pipe, counting the last days", "cat whole.gz | $T --days 30 - OUT30", true},
        {"a window over two members", "$T --days 30 two.gz OUT30 </dev/null", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "OUT.BBS");
        fs::remove(dir / "OUT30.BBS");
        ASSERT_EQ(shell(dir, std::string(c.command) + " >/dev/null 2>err.txt"), 0) << read_file(dir / "err.txt");
        EXPECT_EQ(read_file(dir / "err.txt"), "");
        const std::string base = c.days ? "30" : "";
        EXPECT_EQ(read_file(dir / ("OUT" + base + ".BBS")), read_file(dir / ("PLAIN" + base + ".BBS")));
        EXPECT_EQ(read_file(dir / ("OUT" + base + ".CLR")), read_file(dir / ("PLAIN" + base + ".CLR")));
    }
    EXPECT_NE(read_file(dir / "PLAIN.BBS"), read_file(dir / "PLAIN30.BBS"));  // the window counts fewer calls
}

TEST(CompressedLog, ADamagedOrCutOffLogFailsTheRunAndKeepsTheBulletins) {
    compressed_logs logs;
    const temp_dir& dir = logs.dir;
    const std::string whole = read_file(dir / "whole.gz");
    write_file(dir / "cut.gz", whole.substr(0, whole.size() / 2));
    std::string damaged = whole;
    for (std::size_t k = whole.size() / 3; k < whole.size() / 3 + 64; ++k) damaged[k] = static_cast<char>(~damaged[k]);
    write_file(dir / "damaged.gz", damaged);
    const struct {
        const char* args;
        const char* reason;
    } cases[] = {
        {"cut.gz OUT", "talvor: cannot read 'cut.gz': the compressed log is cut short\n"},
        {"damaged.gz OUT", "talvor: cannot read 'damaged.gz': the compressed log is damaged\n"},
        {"--days 30 cut.gz OUT", "talvor: cannot read 'cut.gz': the compressed log is cut short\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        write_file(dir / "OUT.BBS", "earlier\r\n");
        const testing::binary_run r = run_binary(dir, c.args);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, c.reason);
        EXPECT_NE(r.out.find("Cannot read: \""), std::string::npos) << r.out;
        EXPECT_EQ(read_file(dir / "OUT.BBS"), "earlier\r\n");
    }
}

}  // namespace
}  // namespace talvor
