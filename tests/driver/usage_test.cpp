#include "driver/usage.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace talvor {
namespace {

// Runs the real binary and returns what it printed and its exit status.
std::pair<std::string, int> run_binary(const std::string& arguments) {
    std::string command = std::string(TALVOR_BINARY) + " " + arguments + " </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = ::pclose(pipe);
    return {output, WEXITSTATUS(status)};
}

TEST(Usage, HelpAndVersionAreTheOnlyArgument) {
    auto [help, help_status] = run_binary("--help");
    EXPECT_EQ(help_status, 0);
    EXPECT_EQ(help.rfind("Usage: talvor <log directory> <output base name>\n", 0), 0u) << help;
    EXPECT_NE(help.find("255"), std::string::npos);

    auto [version, version_status] = run_binary("--version");
    EXPECT_EQ(version_status, 0);
    EXPECT_EQ(version, "talvor " TALVOR_VERSION_FOR_TESTS "\n");
}

TEST(Usage, AnyOtherDashArgumentIsADirectory) {
    struct example {
        const char* arguments;
        const char* output;
    } examples[] = {
        {"--helpx out", "Cannot open: \"--HELPX/CALLERS.LOG\"\n"},
        {"--version out", "Cannot open: \"--VERSION/CALLERS.LOG\"\n"},
        {"-x", "No output file specified!\nExiting...\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.arguments);
        auto [output, status] = run_binary(e.arguments);
        EXPECT_EQ(status, 255);
        EXPECT_EQ(output, e.output);
    }
}

}  // namespace
}  // namespace talvor
