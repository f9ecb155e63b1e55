// An output base name that is an existing file or directory is refused before anything
// is read or written: `talvor CALLERS.LOG* STATS` made the rotated log the base and
// wrote CALLERS.LOG.1.gz.BBS beside the logs.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

// Runs the real program in temporary directories and compares its exit status, both output streams
// and the files it leaves. One test lets the shell expand a glob and compares the directory's
// names before and after the run. The other takes a table of base names through a single directory
// in order, so bulletins written by one case are still there for the next.
const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";

// Looks at the top level only and compares names, not bytes. The two capture files are dropped so
// that a listing taken before a run can equal one taken after it.
std::set<std::string> names_in(const temp_dir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.insert(entry.path().filename().string());
    names.erase("stdout.txt");
    names.erase("stderr.txt");
    return names;
}

TEST(OutputBase, AShellGlobThatMakesALogTheBaseIsRefused) {
    temp_dir dir;
    ASSERT_EQ(testing::shell(dir, "cp '" + examples + "/CALLERS.LOG' . && gzip -c CALLERS.LOG >CALLERS.LOG.1.gz && "
                                  "cp CALLERS.LOG.1.gz CALLERS.LOG.2.gz"),
              0);
    const auto before = names_in(dir);
    // The glob expands in sorted order: CALLERS.LOG becomes the log, CALLERS.LOG.1.gz the base,
    // and CALLERS.LOG.2.gz and STATS are left over as extra arguments.
    const binary_run r = run_binary(dir, "CALLERS.LOG* STATS");
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "talvor: extra argument 'CALLERS.LOG.2.gz' ignored (one log, then the output base name; see --help)\n"
              "talvor: extra argument 'STATS' ignored (one log, then the output base name; see --help)\n"
              "talvor: the output base name 'CALLERS.LOG.1.gz' is an existing file; give the name without .BBS/.CLR "
              "(see --help)\n");
    EXPECT_EQ(names_in(dir), before) << "nothing is written beside the logs";
}

TEST(OutputBase, WhatIsRefusedAndWhatIsNot) {
    temp_dir dir;
    // One call, even undated, is enough to keep the warning about a log without calls off standard
    // error, which the accepted cases expect to be empty.
    write_file(dir / "CALLERS.LOG", "CALLER #1\r\n");
    std::filesystem::create_directory(dir / "text");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The target does not exist, so a check that follows the link would find nothing; the name
    // itself is taken all the same.
    ASSERT_EQ(::symlink("gone", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(::symlink("text", (dir / "to-text").c_str()), 0);
    const std::string file = "; give the name without .BBS/.CLR (see --help)\n";
    const std::string directory = "; give the name of the files in it, without .BBS/.CLR (see --help)\n";
    struct example {
        const char* base;
        std::string refusal;  // empty: the run writes <base>.BBS
    } cases[] = {
        {"text", "talvor: the output base name 'text' is an existing directory" + directory},
        {"text/", "talvor: the output base name 'text/' is an existing directory" + directory},
        {"to-text", "talvor: the output base name 'to-text' is an existing directory" + directory},
        {"fifo", "talvor: the output base name 'fifo' is an existing file" + file},
        {"dangling", "talvor: the output base name 'dangling' is an existing file" + file},
        {"CALLERS.LOG", "talvor: the output base name 'CALLERS.LOG' is an existing file" + file},
        {"text/STATS", ""},
        {"STATS", ""},
        {"STATS", ""},  // again: STATS.BBS and STATS.CLR exist now, the base still does not
    };
    for (const example& e : cases) {
        SCOPED_TRACE(e.base);
        const binary_run r = run_binary(dir, std::string(". ") + e.base);
        EXPECT_EQ(r.status, e.refusal.empty() ? 0 : 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, e.refusal);
        // For "text/" this looks for "text/.BBS", a file inside the directory.
        EXPECT_EQ(std::filesystem::exists(dir / (std::string(e.base) + ".BBS")), e.refusal.empty());
    }
    EXPECT_EQ(read_file(dir / "CALLERS.LOG"), "CALLER #1\r\n");
}

}  // namespace
}  // namespace talvor
