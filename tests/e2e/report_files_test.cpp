// The extra files of the real program on the sample log: the web page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::temp_dir;

// Runs the real binary with no terminal; its exit status.
int run_talvor_binary(const temp_dir& dir, const std::string& arguments) {
    const std::string command = std::string("cd '") + dir.str() + "' && '" + TALVOR_BINARY + "' " + arguments +
                                " </dev/null >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string examples = std::string(TALVOR_SOURCE_DIR) + "/examples";

TEST(ReportFiles, WebPageOfTheSampleLog) {
    temp_dir dir;
    ASSERT_EQ(run_talvor_binary(dir, "--html page.html '" + examples + "' B"), 0) << read_file(dir / "stderr.txt");
    const std::string command = std::string("python3 '") + TALVOR_SOURCE_DIR +
                                "/tests/support/check_html_page.py' '" + dir / "page.html" + "' '" + dir / "B.BBS" +
                                "' '" + dir / "B.CLR" + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_NE(read_file(dir / "page.html").find("<title>Caller statistics from 10-04-93 to 11-03-93</title>"),
              std::string::npos);

    // The display files are those of a run without the option.
    temp_dir plain;
    ASSERT_EQ(run_talvor_binary(plain, "'" + examples + "' B"), 0);
    EXPECT_EQ(read_file(dir / "B.BBS"), read_file(plain / "B.BBS"));
    EXPECT_EQ(read_file(dir / "B.CLR"), read_file(plain / "B.CLR"));
    EXPECT_EQ(read_file(dir / "stdout.txt"), read_file(plain / "stdout.txt"));
}

}  // namespace
}  // namespace talvor
