// Extra files of the command line join the display files' set: written whole, and put
// in place all together or not at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "display/display_cases.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Keys are paths relative to the directory and values are whole file contents, so comparing two of
// these maps reveals a changed, missing or left-over file, at any depth. A directory has no bytes
// to read and gets a fixed text instead.
std::map<std::string, std::string> contents(const temp_dir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path))
        files[fs::relative(entry.path(), dir.path).string()] =
            entry.is_directory() ? "<directory>" : read_file(entry.path().string());
    return files;
}

// The status stays 0 unless a fatal_exit is caught.
struct outcome {
    int status = 0;
    std::string output;
};

// The end of a run with a web page as well; `between` runs before the close.
outcome write_with_page(const temp_dir& dir, const std::string& page, const std::function<void()>& between = {}) {
    test_console t;
    outcome o;
    try {
        // Declared inside the try block, so after a fatal_exit the set is already destroyed when
        // the caller looks at the directory.
        display_files files;
        open_display_files(t.con, files, dir / "B");
        // The page joins last, when B.BBS and B.CLR are already in the set; a page naming one of
        // them is expected to fail here.
        open_extra_file(t.con, files, files.html, page);
        call_stats stats = sample_stats();
        write_plain_display(t.con, stats, files.plain);
        write_ansi_display(t.con, stats, files.ansi);
        write_html_display(stats, files.html);
        // Calling an empty std::function would throw std::bad_function_call.
        if (between) between();
        close_display_files(t.con, files);
    } catch (const fatal_exit& failure) {
        o.status = failure.status;
    }
    o.output = t.standard_output();
    return o;
}

// Changes ASCII letters only: "/page.html" becomes "/PAGE.HTML", with the slash and dot kept.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Known old bytes under all three target names, so a failed run can be checked for leaving them
// untouched.
void earlier_files(const temp_dir& dir) {
    write_file(dir / "B.BBS", "earlier plain\r\n");
    write_file(dir / "B.CLR", "earlier ANSI\r\n");
    write_file(dir / "page.html", "earlier page\n");
}

TEST(ExtraFiles, WrittenWithTheDisplayFiles) {
    temp_dir dir;
    earlier_files(dir);
    EXPECT_EQ(write_with_page(dir, dir / "page.html").status, 0);
    EXPECT_EQ(read_file(dir / "B.BBS"), golden("sample.BBS"));
    EXPECT_EQ(read_file(dir / "page.html").rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_EQ(read_file(dir / "page.html").find('\r'), std::string::npos);  // not DOS text
    // Still three entries: the old files were replaced and no temporary file stayed behind.
    EXPECT_EQ(contents(dir).size(), 3u);
}

TEST(ExtraFiles, AFailureLeavesEveryFileAsItWas) {
    struct example {
        const char* what;
        const char* page;  // relative to the directory
        const char* message;
        std::function<void(const temp_dir&)> between;
    } examples[] = {
        {"a page in a missing directory", "no/such/page.html", "Cannot open: ", {}},
        {"a page named like a display file", "B.BBS", "Cannot open: ", {}},
        {"a page named like a display file another way", "./B.CLR", "Cannot open: ", {}},
        {"a page that cannot be put in place after the display files were",
         "page.html", "Cannot write: ",
         [](const temp_dir& d) {
             // The file must go first, since a directory cannot be created over it. A plain file
             // cannot then be renamed onto the directory.
             fs::remove(d / "page.html");
             fs::create_directory(d / "page.html");
         }},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        temp_dir dir;
        earlier_files(dir);
        std::map<std::string, std::string> before = contents(dir);
        // An empty `between` is passed on as empty; wrapped in the lambda it would look callable
        // and throw.
        outcome o = write_with_page(dir, dir / e.page, e.between ? std::function<void()>([&] { e.between(dir); })
                                                                 : std::function<void()>());
        EXPECT_EQ(o.status, 255);
        EXPECT_EQ(o.output, e.message + ("\"" + upper(dir / e.page) + "\"\n"));
        std::map<std::string, std::string> after = contents(dir);
        // The page's entry differs through the test's own doing, so it leaves both maps; B.BBS and
        // B.CLR are still compared.
        if (e.between) {  // the directory the test put in the page's place
            after.erase("page.html");
            before.erase("page.html");
        }
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace talvor
