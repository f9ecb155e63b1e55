// Display files that cannot be opened or written: the run ends with its message and exit
// status 255, and nothing on disk changes, no temporary file left behind.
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

#include "display/display_cases.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr int lost_privileges_status = 77;  // the child could not stop being root
constexpr uid_t nobody = 65534;

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Everything under a directory: each entry's kind, mode and contents.
std::map<std::string, std::string> snapshot(const temp_dir& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
        struct stat st;
        ::lstat(entry.path().c_str(), &st);
        std::string what = std::to_string(st.st_mode) + ":";
        if (S_ISREG(st.st_mode)) what += read_file(entry.path().string());
        entries[fs::relative(entry.path(), dir.path).string()] = what;
    }
    return entries;
}

struct child_result {
    int status = -1;
    std::string output;
};

// Runs `body` in a child process: as nobody when `unprivileged` and the tests run as
// root (permission bits do not stop root), with a file-size limit when `size_limit` is
// not 0. Its standard output and its exit status come back.
child_result run_in_child(bool unprivileged, rlim_t size_limit, const std::function<void(console&)>& body) {
    temp_dir out_dir;
    const std::string out = out_dir / "stdout.txt";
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
        console con;
        con.memory = fixed_memory;
        con.stdout_fd = out_fd;
        int status = 0;
        try {
            body(con);
        } catch (const fatal_exit& failure) {
            status = failure.status;
        }
        ::_exit(status);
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
void end_of_run(console& con, const std::string& base, const std::function<void()>& between) {
    display_files files;
    open_display_files(con, files, base);
    call_stats stats = sample_stats();
    write_plain_display(con, stats, files.plain);
    write_ansi_display(con, stats, files.ansi);
    if (between) between();
    close_display_files(con, files);
}

struct failure_case {
    const char* what;
    // Prepares the directory; returns the base name (relative to the directory).
    std::function<std::string(const temp_dir&)> prepare;
    bool unprivileged;
    rlim_t size_limit;
    const char* message;   // "Cannot open: " or "Cannot write: "
    const char* file;      // the file named in the message, relative to the directory
    // In the child, before the close: puts a directory in the ANSI file's place.
    std::function<void(const temp_dir&)> between;
};

std::string earlier_files(const temp_dir& dir) {
    write_file(dir / "B.BBS", "earlier plain bulletin\r\n");
    write_file(dir / "B.CLR", "earlier ANSI bulletin\r\n");
    return "B";
}

// Lets nobody into the directory and make files there.
void open_to_all(const temp_dir& dir) { ::chmod(dir.str().c_str(), 0777); }

TEST(DisplayFileFailures, NothingOnDiskChanges) {
    const failure_case cases[] = {
        {"missing directory",
         [](const temp_dir&) { return std::string("no/such/dir/B"); }, false, 0, "Cannot open: ",
         "no/such/dir/B.BBS", {}},
        {"a directory in the place of the plain file",
         [](const temp_dir& d) { fs::create_directory(d / "B.BBS"); return std::string("B"); },
         false, 0, "Cannot open: ", "B.BBS", {}},
        {"a directory in the place of the ANSI file, the plain file already there",
         [](const temp_dir& d) {
             write_file(d / "B.BBS", "earlier plain bulletin\r\n");
             fs::create_directory(d / "B.CLR");
             return std::string("B");
         },
         false, 0, "Cannot open: ", "B.CLR", {}},
        {"a FIFO behind a link in the place of the plain file",
         [](const temp_dir& d) {
             ::mkfifo((d / "fifo").c_str(), 0666);
             fs::create_symlink(d / "fifo", d / "B.BBS");
             return std::string("B");
         },
         false, 0, "Cannot open: ", "B.BBS", {}},
        {"a plain file that cannot be written",
         [](const temp_dir& d) {
             open_to_all(d);
             std::string base = earlier_files(d);
             ::chmod((d / "B.BBS").c_str(), 0444);
             return base;
         },
         true, 0, "Cannot open: ", "B.BBS", {}},
        {"an ANSI file that cannot be written",
         [](const temp_dir& d) {
             open_to_all(d);
             std::string base = earlier_files(d);
             ::chmod((d / "B.BBS").c_str(), 0666);
             ::chmod((d / "B.CLR").c_str(), 0444);
             return base;
         },
         true, 0, "Cannot open: ", "B.CLR", {}},
        {"writable files in a directory where no temporary can be made",
         [](const temp_dir& d) {
             std::string base = earlier_files(d);
             ::chmod((d / "B.BBS").c_str(), 0666);
             ::chmod((d / "B.CLR").c_str(), 0666);
             ::chmod(d.str().c_str(), 0555);
             return base;
         },
         true, 0, "Cannot open: ", "B.BBS", {}},
        {"a file-size limit below the plain file", earlier_files, false, 1000, "Cannot write: ",
         "B.BBS", {}},
        {"a file-size limit between the plain and the ANSI file's size", earlier_files, false, 2000,
         "Cannot write: ", "B.CLR", {}},
        {"an ANSI file that cannot be put in place, earlier files there", earlier_files, false, 0,
         "Cannot write: ", "B.CLR",
         [](const temp_dir& d) {
             fs::remove(d / "B.CLR");
             fs::create_directory(d / "B.CLR");
         }},
        {"an ANSI file that cannot be put in place, no earlier files",
         [](const temp_dir&) { return std::string("B"); }, false, 0, "Cannot write: ", "B.CLR",
         [](const temp_dir& d) { fs::create_directory(d / "B.CLR"); }},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string base = dir / c.prepare(dir);
        std::map<std::string, std::string> before = snapshot(dir);
        child_result result = run_in_child(c.unprivileged, c.size_limit, [&](console& con) {
            end_of_run(con, base, c.between ? std::function<void()>([&] { c.between(dir); })
                                            : std::function<void()>());
        });
        if (result.status == lost_privileges_status) GTEST_SKIP() << "cannot run as another user";
        EXPECT_EQ(result.status, 255);
        EXPECT_EQ(result.output, c.message + ("\"" + upper(dir / c.file) + "\"\n"));
        ::chmod(dir.str().c_str(), 0700);
        std::map<std::string, std::string> after = snapshot(dir);
        if (c.between) {
            // The directory the test itself put in the ANSI file's place.
            ASSERT_EQ(after.erase("B.CLR"), 1u);
            before.erase("B.CLR");
        }
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace talvor
