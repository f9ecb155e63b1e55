// Extra files of the command line join the display files' set: written whole, and put
// in place all together or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "display/bulletin_writers.h"
#include "display/display_cases.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

std::map<std::string, std::string> contents(const temp_dir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path))
        files[fs::relative(entry.path(), dir.path).string()] =
            entry.is_directory() ? "<directory>" : read_file(entry.path().string());
    return files;
}

// The end of a run with a web page as well; `between` runs before the close. What
// failed: "open <name>" or "write <name>", or "" for none.
std::string write_with_page(const temp_dir& dir, const std::string& page, const std::function<void()>& between = {}) {
    display_files files;
    const std::string base = dir / "B";
    file_failure failed = open_display_files(files, base, {{page}});
    if (!failed) {
        call_stats stats = sample_stats();
        write_plain_display(stats, files.plain);
        write_ansi_display(stats, files.ansi);
        file_take_bytes(files.extra[0], html_display(stats));
        if (between) between();
        failed = close_display_files(files);
    }
    return failure_text(failed);
}

void earlier_files(const temp_dir& dir) {
    write_file(dir / "B.BBS", "earlier plain\r\n");
    write_file(dir / "B.CLR", "earlier ANSI\r\n");
    write_file(dir / "page.html", "earlier page\n");
}

TEST(ExtraFiles, WrittenWithTheDisplayFiles) {
    temp_dir dir;
    earlier_files(dir);
    EXPECT_EQ(write_with_page(dir, dir / "page.html"), "");
    EXPECT_EQ(read_file(dir / "B.BBS"), golden("sample.BBS"));
    EXPECT_EQ(read_file(dir / "page.html").rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(read_file(dir / "page.html").find('\r'), std::string::npos);  // not DOS text
    EXPECT_EQ(contents(dir).size(), 3u);  // and nothing else: no temporary, no lock file
}

TEST(ExtraFiles, AFailureLeavesEveryFileAsItWas) {
    struct example {
        const char* what;
        const char* page;  // relative to the directory
        const char* failed;
        std::function<void(const temp_dir&)> between;
    } examples[] = {
        {"a page in a missing directory", "no/such/page.html", "open ", {}},
        {"a page named like a display file", "B.BBS", "open ", {}},
        {"a page named like a display file another way", "./B.CLR", "open ", {}},
        {"a page that cannot be put in place after the display files were",
         "page.html", "write ",
         [](const temp_dir& d) {
             fs::remove(d / "page.html");
             fs::create_directory(d / "page.html");
         }},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        temp_dir dir;
        earlier_files(dir);
        std::map<std::string, std::string> before = contents(dir);
        const std::string failed = write_with_page(
            dir, dir / e.page, e.between ? std::function<void()>([&] { e.between(dir); }) : std::function<void()>());
        EXPECT_EQ(failed, e.failed + (dir / e.page));
        std::map<std::string, std::string> after = contents(dir);
        if (e.between) {  // the directory the test put in the page's place
            after.erase("page.html");
            before.erase("page.html");
        }
        EXPECT_EQ(after, before);
    }
}

// A stream is written once the files are in place: when it fails, they stay new, and
// the failure says so.
TEST(ExtraFiles, AStreamThatFailsAfterTheFilesAreInPlace) {
    temp_dir dir;
    earlier_files(dir);
    display_files files;
    const std::string base = dir / "B";
    ASSERT_FALSE(open_display_files(files, base, {{"/dev/full"}}));
    const call_stats stats = sample_stats();
    write_plain_display(stats, files.plain);
    write_ansi_display(stats, files.ansi);
    file_write_bytes(files.extra[0], "{}\n");
    const file_failure failed = close_display_files(files);
    EXPECT_EQ(failure_text(failed), "write /dev/full");
    EXPECT_EQ(failed.problem.error, ENOSPC);
    EXPECT_EQ(failed.earlier, file_failure::outcome::written);
    EXPECT_EQ(read_file(dir / "B.BBS"), golden("sample.BBS"));
    EXPECT_EQ(contents(dir).size(), 3u);
}

}  // namespace
}  // namespace talvor
