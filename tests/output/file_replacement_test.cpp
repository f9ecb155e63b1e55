// Display files that are written: earlier files replaced whole, modes, links, the
// file-size signal, and the real program under a file-size limit.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "display/display_cases.h"
#include "robustness/run_checks.h"
#include "support/fault_runs.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

mode_t mode_of(const std::string& name) {
    struct stat st;
    EXPECT_EQ(::stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
}

TEST(DisplayFileReplacement, EarlierFilesAreReplacedWholeAndKeepTheirMode) {
    temp_dir dir;
    write_file(dir / "B.BBS", std::string(10000, 'x'));
    write_file(dir / "B.CLR", std::string(10000, 'y'));
    ::chmod((dir / "B.BBS").c_str(), 0640);
    ::chmod((dir / "B.CLR").c_str(), 0604);
    write_displays(sample_stats(), dir / "B");
    EXPECT_EQ(read_file(dir / "B.BBS"), golden("sample.BBS"));
    EXPECT_EQ(read_file(dir / "B.CLR"), golden("sample.CLR"));
    EXPECT_EQ(mode_of(dir / "B.BBS"), 0640u);
    EXPECT_EQ(mode_of(dir / "B.CLR"), 0604u);
}

// As root (a cron job), the bulletins stay the board's: owner, group and mode kept.
TEST(DisplayFileReplacement, EarlierFilesKeepTheirOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    temp_dir dir;
    for (const char* name : {"B.BBS", "B.CLR"}) {
        write_file(dir / name, "earlier");
        ASSERT_EQ(::chown((dir / name).c_str(), 65534, 65534), 0);
        ::chmod((dir / name).c_str(), 0600);
    }
    write_displays(sample_stats(), dir / "B");
    for (const char* name : {"B.BBS", "B.CLR"}) {
        SCOPED_TRACE(name);
        struct stat st;
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(read_file(dir / "B.BBS"), golden("sample.BBS"));
}

TEST(DisplayFileReplacement, NewFilesGetTheModeOfTheUmask) {
    for (mode_t mask : {022, 077, 002}) {
        SCOPED_TRACE(mask);
        temp_dir dir;
        mode_t saved = ::umask(mask);
        write_displays(empty_stats(), dir / "B");
        ::umask(saved);
        EXPECT_EQ(mode_of(dir / "B.BBS"), 0666u & ~mask);
        EXPECT_EQ(mode_of(dir / "B.CLR"), 0666u & ~mask);
    }
}

// A bulletin name that is a link is written where the link points, the link kept.
TEST(DisplayFileReplacement, LinksAreWrittenThrough) {
    temp_dir dir;
    fs::create_directory(dir / "boards");
    write_file(dir / "boards/STATS.BBS", "earlier");
    fs::create_symlink(dir / "boards/STATS.BBS", dir / "B.BBS");
    write_displays(empty_stats(), dir / "B");
    EXPECT_TRUE(fs::is_symlink(dir / "B.BBS"));
    EXPECT_EQ(read_file(dir / "boards/STATS.BBS"), golden("empty.BBS"));
    // Beside the file: nothing else, no temporary and no lock file.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "boards")) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"STATS.BBS"}));
}

void count_signal(int) {}

TEST(DisplayFileReplacement, FileSizeSignalHandlingIsRestored) {
    struct sigaction mine {}, before {}, after {};
    mine.sa_handler = count_signal;
    sigemptyset(&mine.sa_mask);
    ::sigaction(SIGXFSZ, &mine, &before);
    temp_dir dir;
    write_displays(empty_stats(), dir / "B");
    ::sigaction(SIGXFSZ, &before, &after);
    EXPECT_EQ(after.sa_handler, count_signal);
}

// The program itself under a file-size limit (`ulimit -f 1`), the signal at its default
// action: the write error is reported, and the earlier bulletins stay as they were.
TEST(DisplayFileReplacement, ProgramReportsAFileSizeLimit) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", "");
    const std::string base = dir / "B";
    earlier_files(base);
    temp_dir scratch;
    const program_result r = run_program({TALVOR_BINARY, dir.str(), base}, scratch, 1024);  // ulimit -f 1
    EXPECT_EQ(r.status, 255) << r.err;
    EXPECT_NE(r.out.find("Cannot write: \"" + upper(base) + ".BBS\"\n"), std::string::npos) << r.out;
    expect_earlier_files(base);
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind(".talvor-", 0), 0u) << entry.path();
}

}  // namespace
}  // namespace talvor
