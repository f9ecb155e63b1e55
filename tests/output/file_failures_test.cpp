// Display files that cannot be opened or written: the file that failed comes back, and
// nothing on disk changes, no temporary file left behind. And files that cannot be
// replaced by a rename (a directory the user may not write) are rewritten in place.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "display/bulletin_writers.h"
#include "display/display_cases.h"
#include "robustness/run_checks.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr int lost_privileges_status = 77;  // the child could not stop being root
constexpr uid_t nobody = 65534;

// Everything under a directory: each entry's kind, mode and contents. The lock file the
// run leaves beside the files is not counted while it is empty (it records nothing).
std::map<std::string, std::string> snapshot(const temp_dir& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        struct stat st;
        ::lstat(entry.path().c_str(), &st);
        if (entry.path().string().ends_with(".talvor-lock") && st.st_size == 0) continue;
        std::string what = std::to_string(st.st_mode) + ":";
        if (S_ISREG(st.st_mode)) what += read_file(entry.path().string());
        entries[fs::relative(entry.path(), dir.path).string()] = what;
    }
    return entries;
}

struct child_result {
    int status = -1;
    std::string output;  // "open <name>" or "write <name>" for the file that failed, or ""
};

// Runs `body` in a child process: as nobody when `unprivileged` and the tests run as
// root (permission bits do not stop root), with a file-size limit when `size_limit` is
// not 0. What failed and its exit status come back.
child_result run_in_child(bool unprivileged, rlim_t size_limit, const std::function<file_failure()>& body) {
    temp_dir out_dir;
    const std::string out = out_dir / "failure.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(lost_privileges_status);
        }
        if (size_limit != 0) {
            rlimit limit{size_limit, size_limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(lost_privileges_status);
        }
        const std::string text = failure_text(body());
        ::_exit(::write(out_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    child_result result;
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.output = read_file(out);
    return result;
}

// The end of a run: open both files, write them, close them; `between` runs after the
// writers, before the close.
file_failure end_of_run(const std::string& base, const std::function<void()>& between) {
    display_files files;
    if (file_failure failed = open_display_files(files, base)) return failed;
    const call_stats stats = sample_stats();
    write_plain_display(stats, files.plain);
    write_ansi_display(stats, files.ansi);
    if (between) between();
    return close_display_files(files);
}

struct failure_case {
    const char* what;
    // Prepares the directory; returns the base name (relative to the directory).
    std::function<std::string(const temp_dir&)> prepare;
    bool unprivileged;
    rlim_t size_limit;
    const char* failed;    // "open " or "write "
    const char* file;      // the file named in the message, relative to the directory
    // In the child, before the close: puts a directory in the ANSI file's place.
    std::function<void(const temp_dir&)> between;
};

// Earlier files of base B in the directory; returns the base.
std::string earlier_pair(const temp_dir& dir) {
    earlier_files(dir / "B");
    return "B";
}

// Lets nobody into the directory and make files there.
void open_to_all(const temp_dir& dir) { ::chmod(dir.str().c_str(), 0777); }

TEST(DisplayFileFailures, NothingOnDiskChanges) {
    const failure_case cases[] = {
        {"missing directory",
         [](const temp_dir&) { return std::string("no/such/dir/B"); }, false, 0, "open ",
         "no/such/dir/B.BBS", {}},
        {"a directory in the place of the plain file",
         [](const temp_dir& d) { fs::create_directory(d / "B.BBS"); return std::string("B"); },
         false, 0, "open ", "B.BBS", {}},
        {"a directory in the place of the ANSI file, the plain file already there",
         [](const temp_dir& d) {
             write_file(d / "B.BBS", earlier_plain_bulletin);
             fs::create_directory(d / "B.CLR");
             return std::string("B");
         },
         false, 0, "open ", "B.CLR", {}},
        {"a FIFO behind a link in the place of the plain file",
         [](const temp_dir& d) {
             ::mkfifo((d / "fifo").c_str(), 0666);
             fs::create_symlink(d / "fifo", d / "B.BBS");
             return std::string("B");
         },
         false, 0, "open ", "B.BBS", {}},
        {"a plain file that cannot be written",
         [](const temp_dir& d) {
             open_to_all(d);
             std::string base = earlier_pair(d);
             ::chmod((d / "B.BBS").c_str(), 0444);
             return base;
         },
         true, 0, "open ", "B.BBS", {}},
        {"an ANSI file that cannot be written",
         [](const temp_dir& d) {
             open_to_all(d);
             std::string base = earlier_pair(d);
             ::chmod((d / "B.BBS").c_str(), 0666);
             ::chmod((d / "B.CLR").c_str(), 0444);
             return base;
         },
         true, 0, "open ", "B.CLR", {}},
        {"writable files in a directory where no temporary can be made, the ANSI one over a file-size limit",
         [](const temp_dir& d) {
             std::string base = earlier_pair(d);
             ::chmod((d / "B.BBS").c_str(), 0666);
             ::chmod((d / "B.CLR").c_str(), 0666);
             ::chmod(d.str().c_str(), 0555);
             return base;
         },
         true, 2000, "write ", "B.CLR", {}},
        {"writable files in a directory where no temporary can be made, the plain one a second link of a file",
         [](const temp_dir& d) {
             std::string base = earlier_pair(d);
             fs::create_hard_link(d / "B.BBS", d / "profile");
             ::chmod((d / "B.BBS").c_str(), 0666);
             ::chmod((d / "B.CLR").c_str(), 0666);
             ::chmod(d.str().c_str(), 0555);
             return base;
         },
         true, 0, "open ", "B.BBS", {}},
        {"a file-size limit below the plain file", earlier_pair, false, 1000, "write ",
         "B.BBS", {}},
        {"a file-size limit between the plain and the ANSI file's size", earlier_pair, false, 2000,
         "write ", "B.CLR", {}},
        {"an ANSI file that cannot be put in place, earlier files there", earlier_pair, false, 0,
         "write ", "B.CLR",
         [](const temp_dir& d) {
             fs::remove(d / "B.CLR");
             fs::create_directory(d / "B.CLR");
         }},
        {"an ANSI file that cannot be put in place, no earlier files",
         [](const temp_dir&) { return std::string("B"); }, false, 0, "write ", "B.CLR",
         [](const temp_dir& d) { fs::create_directory(d / "B.CLR"); }},
    };
    std::string not_run;  // the cases that could not run as another user
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string base = dir / c.prepare(dir);
        std::map<std::string, std::string> before = snapshot(dir);
        child_result result = run_in_child(c.unprivileged, c.size_limit, [&] {
            return end_of_run(base, c.between ? std::function<void()>([&] { c.between(dir); })
                                              : std::function<void()>());
        });
        if (result.status == lost_privileges_status) {
            not_run += std::string("\n  ") + c.what;
            continue;
        }
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, c.failed + (dir / c.file));
        ::chmod(dir.str().c_str(), 0700);
        std::map<std::string, std::string> after = snapshot(dir);
        if (c.between) {
            // The directory the test itself put in the ANSI file's place.
            ASSERT_EQ(after.erase("B.CLR"), 1u);
            before.erase("B.CLR");
        }
        EXPECT_EQ(after, before);
    }
    if (!not_run.empty()) GTEST_SKIP() << "these cases cannot run as another user:" << not_run;
}

// Bulletins the user may write in a directory the user may not: no temporary can be made
// beside them, so both are rewritten in place.
TEST(DisplayFileFailures, WritableFilesInAReadOnlyDirectoryAreRewrittenInPlace) {
    temp_dir dir;
    const std::string base = earlier_pair(dir);
    ::chmod((dir / "B.BBS").c_str(), 0646);
    ::chmod((dir / "B.CLR").c_str(), 0666);
    ::chmod(dir.str().c_str(), 0555);
    child_result result = run_in_child(true, 0, [&] { return end_of_run(dir / base, {}); });
    ::chmod(dir.str().c_str(), 0700);
    if (result.status == lost_privileges_status) GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(read_file(dir / "B.BBS"), golden("sample.BBS"));
    EXPECT_EQ(read_file(dir / "B.CLR"), golden("sample.CLR"));
    struct stat st;
    ASSERT_EQ(::stat((dir / "B.BBS").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0646u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace talvor
