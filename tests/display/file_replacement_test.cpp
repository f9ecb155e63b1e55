// Display files that are written: earlier files replaced whole, modes, links, the
// file-size signal, and the real program under a file-size limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "display/display_cases.h"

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
    EXPECT_EQ(read_file(dir / "B.BBS").size(), golden("sample.BBS").size());
    EXPECT_EQ(read_file(dir / "B.CLR").size(), golden("sample.CLR").size());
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
    // Beside the file: the lock file of runs that write it, and no temporary.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "boards")) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"STATS.BBS", ".STATS.BBS.talvor-lock"}));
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
    write_file(dir / "B.BBS", "earlier plain bulletin\r\n");
    write_file(dir / "B.CLR", "earlier ANSI bulletin\r\n");
    const std::string base = dir / "B";
    temp_dir out_dir;
    const std::string out = out_dir / "stdout.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = ::open("/dev/null", O_RDONLY);
        ::dup2(fd, 1);
        ::dup2(none, 0);
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{1024, 1024};  // ulimit -f 1
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execl(TALVOR_BINARY, TALVOR_BINARY, dir.str().c_str(), base.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    const std::string output = read_file(out);
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 255);
    std::string name = dir / "B.BBS";
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    EXPECT_NE(output.find("Cannot write: \"" + name + "\"\n"), std::string::npos) << output;
    EXPECT_EQ(read_file(dir / "B.BBS"), "earlier plain bulletin\r\n");
    EXPECT_EQ(read_file(dir / "B.CLR"), "earlier ANSI bulletin\r\n");
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_NE(entry.path().filename().string().rfind(".talvor-", 0), 0u) << entry.path();
}

}  // namespace
}  // namespace talvor
