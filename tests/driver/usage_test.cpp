#include "driver/usage.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::temp_dir;

using testing::binary_run;

// Runs the real binary in `dir` (as its working directory) and returns what it printed,
// leaving nothing of its own there, so that what the program writes is all there is.
binary_run run_clean(const temp_dir& dir, const std::string& arguments) {
    binary_run r = testing::run_binary(dir, arguments);
    std::filesystem::remove(dir / "stdout.txt");
    std::filesystem::remove(dir / "stderr.txt");
    return r;
}

TEST(Usage, HelpAndVersion) {
    temp_dir dir;
    binary_run help = run_clean(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, help_text());
    EXPECT_EQ(help.out.rfind("Usage: talvor [OPTION]... <log directory> <output base name>\n", 0), 0u) << help.out;
    for (const char* option : {"--help", "--version", "--html FILE", "--json FILE", "--threads N"}) EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    binary_run version = run_clean(dir, "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "talvor " TALVOR_VERSION_FOR_TESTS "\n");

    // -h is --help. They answer wherever they stand, and nothing is read or written.
    EXPECT_EQ(run_clean(dir, "-h").out, help.out);
    EXPECT_EQ(run_clean(dir, "-h").status, 0);
    EXPECT_EQ(run_clean(dir, "logs OUT --help").out, help.out);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// A bad option: the reason and the usage on standard error, status 255, nothing on
// standard output (not even the banner) and no file written.
TEST(Usage, BadOptionsWriteNothing) {
    temp_dir dir;
    testing::write_file(dir / "CALLERS.LOG", "one\r\n");
    for (const char* arguments :
         {"-x . OUT", ". OUT --bogus", "--help=1 . OUT", "--vers=x . OUT", ". OUT --html", "--html= . OUT", "--json= . OUT"}) {
        SCOPED_TRACE(arguments);
        binary_run r = run_clean(dir, arguments);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("talvor: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("\nUsage: talvor [OPTION]... <log directory> <output base name>\n"
                             "Try 'talvor --help' for more information.\n"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT.BBS"));
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT.CLR"));
    }
}

// After "--" every argument is a name, so a directory named like an option can be read.
TEST(Usage, DoubleDashEndsTheOptions) {
    temp_dir dir;
    std::filesystem::create_directory(dir / "--help");
    testing::write_file(dir / "--help/CALLERS.LOG", "one\r\n");
    binary_run r = run_clean(dir, "-- --help OUT");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "OUT.BBS"));

    binary_run missing = run_clean(dir, "-- -x OUT");
    EXPECT_EQ(missing.status, 255);
    EXPECT_EQ(missing.out, "Cannot open: \"-X/CALLERS.LOG\"\n");
}

// `word` stands in `text` with no letter, digit or dash right after it (so "\\-h" is not
// found in "\\-\\-html").
bool has_word(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const char next = at + word.size() < text.size() ? text[at + word.size()] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-' && next != '\\') return true;
    }
    return false;
}

// Every option --help lists is documented in the manual page and the README too.
TEST(Usage, TheManualAndTheReadmeDocumentEveryOptionOfTheHelp) {
    const std::string help = help_text();
    const std::string manual = read_file(std::string(TALVOR_SOURCE_DIR) + "/doc/talvor.1");
    const std::string readme = read_file(std::string(TALVOR_SOURCE_DIR) + "/README.md");
    // The options are the words that begin with a dash at the start of an indented
    // line, "-h, --help" giving two.
    std::vector<std::string> options;
    std::size_t at = 0;
    while ((at = help.find("\n  -", at)) != std::string::npos) {
        at += 3;
        while (help[at] == '-') {
            const std::size_t end = help.find_first_of(" ,\n", at);
            options.push_back(help.substr(at, end - at));
            at = help.compare(end, 2, ", ") == 0 ? end + 2 : end;
        }
    }
    EXPECT_GE(options.size(), 4u) << help;
    for (const std::string& option : options) {
        SCOPED_TRACE(option);
        std::string roff;  // the manual writes each dash as \-
        for (char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(has_word(manual, roff)) << "not in the manual page";
        EXPECT_TRUE(has_word(readme, "`" + option)) << "not in the README";
    }
}

// Every variable the program reads from its environment (each getenv("NAME") of the
// sources) is in the manual's ENVIRONMENT section, as the tag of an entry.
TEST(Usage, TheManualNamesEveryVariableTheProgramReads) {
    const std::string manual = read_file(std::string(TALVOR_SOURCE_DIR) + "/doc/talvor.1");
    const std::size_t begin = manual.find("\n.SH ENVIRONMENT\n");
    ASSERT_NE(begin, std::string::npos) << "no ENVIRONMENT section";
    const std::string section = manual.substr(begin, manual.find("\n.SH ", begin + 1) - begin);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TALVOR_SOURCE_DIR) + "/src")) {
        if (!entry.is_regular_file()) continue;
        const std::string source = read_file(entry.path().string());
        for (std::size_t at = 0; (at = source.find("getenv(\"", at)) != std::string::npos;) {
            at += 8;
            names.push_back(source.substr(at, source.find('"', at) - at));
        }
    }
    EXPECT_GE(names.size(), 5u);  // TMPDIR, LC_ALL, LC_CTYPE, LANG, TERM
    for (const std::string& name : names) EXPECT_TRUE(has_word(section, name)) << name << " is not in ENVIRONMENT";
    for (const char* section_name : {"FILES", "EXIT STATUS", "BUGS", "SEE ALSO"})
        EXPECT_NE(manual.find(std::string("\n.SH ") + section_name + "\n"), std::string::npos) << section_name;
}

// The help is read on the same 80-column terminals as the status screen: no line wraps.
TEST(Usage, EveryHelpLineFitsAnEightyColumnTerminal) {
    const std::string help = help_text();
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
    EXPECT_EQ(start, help.size()) << "the help ends with a line end";
}

}  // namespace
}  // namespace talvor
