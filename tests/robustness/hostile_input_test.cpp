// The real program given hostile or broken input: odd log bytes, huge lines, a log that
// is a directory, missing or unwritable places, a file-size limit, huge arguments. Each
// case runs twice, once wholly on a terminal of its own and once with standard output
// redirected. Nothing may crash or hang, the terminal's modes come back as they were,
// no temporary file is left, and the program ends as it must: display files written,
// or its message, the reason on standard error (on a terminal, after the terminal is
// handed back) and exit status 255 with any earlier display files untouched.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr int run_limit_ms = 30000;

std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// One line of exactly `pieces` times 95 characters, each piece holding "CALLER #".
std::string one_long_line(std::size_t pieces) {
    std::string piece = "CALLER #" + std::string(87, 'x');
    std::string line;
    line.reserve(pieces * piece.size() + 2);
    for (std::size_t i = 0; i < pieces; ++i) line += piece;
    return line + "\r\n";
}

// Where a case runs: the log directory, the output base and any further arguments.
struct setting {
    std::string log_dir;
    std::string base;
    std::vector<std::string> extra_args;
};

struct hostile_case {
    const char* what;
    std::function<setting(const temp_dir&)> prepare;
    int status;                      // 0, or 255 for a fatal failure
    std::function<std::string(const setting&)> message;  // the fatal message
    std::function<std::string(const setting&)> reason = {};  // ... and its reason on standard error
    long callers = -1;               // the count written, -1 when not checked
    rlim_t file_size_limit = 0;
};

setting log_with(const temp_dir& dir, const std::string& bytes) {
    write_file(dir / "CALLERS.LOG", bytes);
    return {dir.str(), dir / "B", {}};
}

std::string cannot_open(const std::string& name) { return "Cannot open: \"" + upper(name) + "\"\n"; }
std::string why(const char* action, const std::string& name, const char* reason) {
    return std::string("talvor: ") + action + " '" + name + "': " + reason + "\n";
}
// The reason of a bulletin that cannot be written, which also says what became of the earlier ones.
std::string why_kept(const char* action, const std::string& name, const char* reason) {
    return std::string("talvor: ") + action + " '" + name + "': " + reason + "; the earlier files are kept\n";
}

const hostile_case cases[] = {
    {"binary garbage: bulletins of zeros, and a warning",
     [](const temp_dir& d) { return log_with(d, random_bytes(1 << 20, 6)); }, 0, {},
     [](const setting& s) {
         return "talvor: no call found in '" + s.log_dir + "/CALLERS.LOG'; the bulletins show zeros\n";
     }},
    {"NUL bytes: a line ends at its first NUL",
     [](const temp_dir& d) {
         return log_with(d, std::string("CALLER #1\0CALLER #2\r\n\0CALLER #3\r\n", 33) + std::string(100000, '\0') +
                                "\r\nCALLER #4\r\n");
     },
     0, {}, {}, 2},
    {"lone carriage returns are dropped",
     [](const temp_dir& d) { return log_with(d, "CALLER #1\rCALLER #2\r\r\n\rCALLER #3\r"); }, 0, {}, {}, 2},
    {"a Ctrl-Z in the middle ends the log",
     [](const temp_dir& d) { return log_with(d, "CALLER #1\r\nCALLER #2\x1a\r\nCALLER #3\r\n"); }, 0, {}, {}, 2},
    {"a 10 MB single line, read in pieces of 95",
     [](const temp_dir& d) { return log_with(d, one_long_line(110000)); }, 0, {}, {}, 110000},
    {"terminal control sequences in the log",
     [](const temp_dir& d) {
         return log_with(d, "CALLER #\x1b]2;X\x07\x1b[?1049h\r\nExecuted Door A \x1b]0;pwned\x07\x1b[2J\x9b" "2J\r\n"
                            "Someone called at \x1b]2;\x07 on \x1b[?1049h\r\n");
     },
     0, {}, {}, 1},
    {"a log that is a directory",
     [](const temp_dir& d) {
         fs::create_directory(d / "CALLERS.LOG");
         earlier_files(d / "B");
         return setting{d.str(), d / "B", {}};
     },
     255, [](const setting& s) { return cannot_open(s.log_dir + "/CALLERS.LOG"); },
     [](const setting& s) { return why("cannot open", s.log_dir + "/CALLERS.LOG", "Is a directory"); }},
    {"a missing log directory",
     [](const temp_dir& d) {
         earlier_files(d / "B");
         return setting{d / "no-such-board", d / "B", {}};
     },
     255, [](const setting& s) { return cannot_open(s.log_dir + "/CALLERS.LOG"); },
     [](const setting& s) { return why("cannot open", s.log_dir + "/CALLERS.LOG", "No such file or directory"); }},
    {"an output directory that does not exist",
     [](const temp_dir& d) {
         setting s = log_with(d, "CALLER #1\r\n");
         s.base = d / "gone/B";
         return s;
     },
     255, [](const setting& s) { return cannot_open(s.base + ".BBS"); },
     [](const setting& s) { return why_kept("cannot open", s.base + ".BBS", "No such file or directory"); }},
    {"a directory in the place of the plain file",
     [](const temp_dir& d) {
         setting s = log_with(d, "CALLER #1\r\n");
         fs::create_directory(s.base + ".BBS");
         return s;
     },
     255, [](const setting& s) { return cannot_open(s.base + ".BBS"); },
     [](const setting& s) { return why_kept("cannot open", s.base + ".BBS", "Is a directory"); }},
    {"a directory in the place of the ANSI file, an earlier plain file there",
     [](const temp_dir& d) {
         setting s = log_with(d, "CALLER #1\r\n");
         write_file(s.base + ".BBS", earlier_plain_bulletin);
         fs::create_directory(s.base + ".CLR");
         return s;
     },
     255, [](const setting& s) { return cannot_open(s.base + ".CLR"); },
     [](const setting& s) { return why_kept("cannot open", s.base + ".CLR", "Is a directory"); }},
    {"a file-size limit of 1 KB, earlier files there",
     [](const temp_dir& d) {
         setting s = log_with(d, "CALLER #1\r\n");
         earlier_files(s.base);
         return s;
     },
     255, [](const setting& s) { return "Cannot write: \"" + upper(s.base) + ".BBS\"\n"; },
     [](const setting& s) { return why_kept("cannot write", s.base + ".BBS", "File too large"); }, -1, 1024},
    {"a log directory argument of 8 KB",
     [](const temp_dir& d) {
         earlier_files(d / "B");
         return setting{d / std::string(8192, 'l'), d / "B", {}};
     },
     255, [](const setting& s) { return cannot_open(s.log_dir + "/CALLERS.LOG"); },
     [](const setting& s) { return why("cannot open", s.log_dir + "/CALLERS.LOG", "File name too long"); }},
    {"an output base argument of 8 KB",
     [](const temp_dir& d) {
         setting s = log_with(d, "CALLER #1\r\n");
         s.base = d / std::string(8192, 'b');
         return s;
     },
     255, [](const setting& s) { return cannot_open(s.base + ".BBS"); },
     [](const setting& s) { return why_kept("cannot open", s.base + ".BBS", "File name too long"); }},
    {"directories 3 KB deep for the log and the files",
     [](const temp_dir& d) {
         std::string deep = d.str();
         for (int i = 0; i < 15; ++i) deep += "/" + std::string(200, static_cast<char>('a' + i));
         fs::create_directories(deep);
         write_file(deep + "/CALLERS.LOG", "CALLER #1\r\nCALLER #2\r\n");
         return setting{deep, deep + "/B", {}};
     },
     0, {}, {}, 2},
    {"a third argument of 64 KB is ignored, with a warning",
     [](const temp_dir& d) {
         setting s = log_with(d, "CALLER #1\r\n");
         s.extra_args = {std::string(65536, 'x')};
         return s;
     },
     0, {},
     [](const setting&) {
         return "talvor: extra argument '" + std::string(65536, 'x') +
                "' ignored (one log, then the output base name; see --help)\n";
     },
     1},
};

std::optional<std::string> contents(const std::string& name) {
    std::error_code error;
    if (!fs::is_regular_file(name, error)) return std::nullopt;
    return read_file(name);
}

void run_case(const hostile_case& c, bool on_terminal) {
    temp_dir dir;
    const setting s = c.prepare(dir);
    const auto plain_before = contents(s.base + ".BBS"), ansi_before = contents(s.base + ".CLR");

    pty_options options;
    options.args = {s.log_dir, s.base};
    options.args.insert(options.args.end(), s.extra_args.begin(), s.extra_args.end());
    options.file_size_limit = c.file_size_limit;
    temp_dir out_dir;
    if (!on_terminal) {
        options.stdout_file = out_dir / "stdout.txt";
        options.stderr_file = out_dir / "stderr.txt";
    }

    pty_program program(options);
    ASSERT_TRUE(program.pump(run_limit_ms)) << "the program hangs";
    EXPECT_TRUE(program.exited_with(c.status)) << program.how_it_ended();
    EXPECT_TRUE(same_modes(program.modes_before, program.modes_now())) << "the terminal's modes were not restored";
    EXPECT_EQ(temporaries_in(dir.str()), std::vector<std::string>{});
    if (on_terminal) {
        // Log text reaches the terminal as glyphs only, never as its control sequences.
        EXPECT_EQ(program.output.find("\x1b]"), std::string::npos);
        EXPECT_EQ(program.output.find('\x07'), std::string::npos);
        EXPECT_EQ(program.output.find("\x1b[?1049h"), std::string::npos);
        if (c.reason) {
            // The reason comes after the last of the view's output: the cursor shown again.
            std::string line = c.reason(s);
            line.back() = '\r';  // the terminal ends the line with CR LF
            const std::size_t at = program.output.rfind(line + "\n");
            EXPECT_NE(at, std::string::npos) << "no reason on the terminal";
            EXPECT_LT(program.output.rfind("\x1b[?25h"), at) << "the reason came before the terminal was handed back";
        }
    } else {
        const std::string got = read_file(options.stdout_file), reason = read_file(options.stderr_file);
        if (c.message) {
            EXPECT_TRUE(got == c.message(s)) << "the message is wrong; it begins " << got.substr(0, 120);
        }
        EXPECT_TRUE(reason == (c.reason ? c.reason(s) : "")) << "the reason is wrong; it begins " << reason.substr(0, 160);
    }

    if (c.status == 0) {
        const long callers = callers_written(s.base + ".BBS");
        display_lines(s.base + ".CLR");
        if (c.callers >= 0) {
            EXPECT_EQ(callers, c.callers);
        }
    } else {
        EXPECT_EQ(contents(s.base + ".BBS"), plain_before);
        EXPECT_EQ(contents(s.base + ".CLR"), ansi_before);
    }
}

TEST(HostileInput, NothingCrashesHangsOrIsLeftBehind) {
    for (const hostile_case& c : cases) {
        for (bool on_terminal : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (on_terminal ? ", on a terminal" : ", output redirected"));
            run_case(c, on_terminal);
        }
    }
}

}  // namespace
}  // namespace talvor
