// The console on a real terminal (tmux on a private server): glyphs and colours as
// painted, clipping, keys typed ahead, and the terminal's modes handed back after a
// normal end, a signal and a suspend.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/captured_screen.h"
#include "support/tmux_pane.h"

namespace talvor {
namespace {

using testing::command_output;
using testing::scratch_dir;
using testing::shell_quoted;
using testing::tmux_pane;
using testing::wait_until;
using testing::parse_capture;
using testing::shown_cell;

std::string read_file(const std::filesystem::path& name) { return testing::file_text(name); }

// Joins the cells from the left edge. Callers test for a prefix with rfind(text, 0) == 0, which
// can match at position 0 only, so whatever follows on the row does not matter.
std::string row_glyphs(const std::vector<shown_cell>& row) {
    std::string s;
    for (const shown_cell& c : row) s += c.glyph;
    return s;
}

// The demo program in a tmux pane under sh, with the terminal's modes taken before and
// after it, its exit status, and the key codes it read.
struct demo_run {
    // Must stay declared before tmux: members are initialised in this order, and the pane's
    // command line needs the directory's path.
    scratch_dir dir;
    tmux_pane tmux;

    explicit demo_run(int width = 80, int height = 25, const std::string& demo_arguments = "",
                      const std::string& how = "")
        : tmux("trap : INT QUIT; ulimit -c 0; cd " + shell_quoted(dir.str()) + "; stty -a > before; " + how +
                   shell_quoted(CONSOLE_DEMO) + " keys " + demo_arguments + "; echo $? > status.part; mv status.part status; stty -a > after.part; "
                   "mv after.part after; " + tmux_pane::mark_line("after") + "; exec sleep 30",
               width, height) {}

    bool exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
    bool wait_file(const std::string& name) const {
        return wait_until([&] { return exists(name); });
    }
    // Waits for the demo to have painted its screen and for the screen to show it.
    bool wait_ready() const {
        return wait_until([&] { return exists("keys.ready") && tmux.marked("ready"); });
    }
    std::vector<std::vector<shown_cell>> screen() const { return parse_capture(tmux.capture(true)); }
    std::string pane_tty() const { return tmux.format("#{pane_tty}"); }
    std::string modes_now() const { return command_output("stty -a -F " + pane_tty() + " 2>&1"); }
    // Waits for the demo and the shell after it to end, and for what they wrote to be on
    // the screen.
    void wait_end() const {
        ASSERT_TRUE(wait_until([&] { return exists("after") && tmux.marked("after"); })) << tmux.capture();
    }
    std::string status() const { return read_file(dir / "status"); }
};

struct console_on_tmux : ::testing::Test {
    void SetUp() override {
        if (!testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(console_on_tmux, PaintsGlyphsAndColoursAndHandsTheTerminalBack) {
    demo_run run;
    ASSERT_TRUE(run.wait_ready()) << run.tmux.capture();
    const auto rows = run.screen();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(row_glyphs(rows[0]).rfind("Yellow ☺ ─█│", 0), 0u) << row_glyphs(rows[0]);
    EXPECT_EQ(rows[0][0].fg, 93);
    EXPECT_EQ(rows[0][0].bg, 40) << "black background set explicitly";
    EXPECT_EQ(rows[1][0].fg, 97);
    EXPECT_EQ(rows[1][0].bg, 44) << "PC blue is ANSI 4";
    EXPECT_EQ(row_glyphs(rows[2]).rfind("Blinking red", 0), 0u);
    EXPECT_EQ(rows[2][0].fg, 91) << "PC light red is ANSI bright 1";
    EXPECT_TRUE(rows[2][0].blink);
    // Row 5, painted light grey on black after the blinking red: the blink does not carry on.
    ASSERT_FALSE(rows[4].empty());
    EXPECT_FALSE(rows[4][0].blink);
    EXPECT_EQ(rows[4][0].fg, 37);
    EXPECT_EQ(rows[4][0].bg, 40);
    EXPECT_EQ(row_glyphs(rows[24]).rfind("bottom row", 0), 0u);
    EXPECT_EQ(run.tmux.format("#{cursor_flag}"), "0") << "the cursor is hidden as the model says";
    EXPECT_NE(run.modes_now(), read_file(run.dir / "before")) << "raw mode while running";

    run.tmux.send_keys("Up");
    run.wait_end();
    EXPECT_EQ(read_file(run.dir / "keys"), "0 72\n");
    EXPECT_EQ(run.status(), "0\n");
    EXPECT_EQ(read_file(run.dir / "after"), read_file(run.dir / "before"));
    EXPECT_EQ(run.tmux.format("#{cursor_flag}"), "1");
    EXPECT_EQ(run.tmux.cursor(), (std::pair<int, int>{1, 8})) << "the real cursor ends at the model's";
    EXPECT_EQ(row_glyphs(run.screen()[0]).rfind("Yellow", 0), 0u) << "what was painted stays";
}

TEST_F(console_on_tmux, KeysTypedBeforeTheStartAreWaiting) {
    demo_run run(80, 25, "wait");
    ASSERT_TRUE(run.wait_file("keys.waiting"));
    run.tmux.send_keys("x F1");
    // Echoed by the terminal, the keys are waiting on it; then the demo starts its console.
    ASSERT_TRUE(wait_until([&] { return run.tmux.capture().find("x^[OP") != std::string::npos; }))
        << run.tmux.capture();
    std::filesystem::create_directory(run.dir / "keys.go");
    run.wait_end();
    EXPECT_EQ(read_file(run.dir / "keys"), "120 0 59\n");
    EXPECT_EQ(read_file(run.dir / "after"), read_file(run.dir / "before"));
}

TEST_F(console_on_tmux, ASmallTerminalIsClippedNeverWrappedOrScrolled) {
    demo_run run(60, 20);
    ASSERT_TRUE(run.wait_ready()) << run.tmux.capture();
    const std::string text = run.tmux.capture();
    const auto rows = run.screen();
    EXPECT_EQ(row_glyphs(rows[0]).rfind("Yellow", 0), 0u) << text;
    std::string digits;
    for (int i = 0; i < 60; ++i) digits += static_cast<char>('0' + i % 10);
    EXPECT_EQ(row_glyphs(rows[4]), digits);
    EXPECT_EQ(row_glyphs(rows[5]), "") << "no wrapped rest";
    EXPECT_EQ(text.find("bottom"), std::string::npos) << "row 25 is outside";
    run.tmux.send_keys("q");
    run.wait_end();
    EXPECT_EQ(read_file(run.dir / "keys"), "113\n");
    EXPECT_EQ(read_file(run.dir / "after"), read_file(run.dir / "before"));
}

TEST_F(console_on_tmux, AResizeDuringAPauseRepaintsForTheNewSize) {
    demo_run run;
    ASSERT_TRUE(run.wait_ready()) << run.tmux.capture();
    std::string digits;
    for (int i = 0; i < 79; ++i) digits += static_cast<char>('0' + i % 10);
    const struct {
        int width, height;
    } sizes[] = {{60, 20}, {80, 25}};
    for (auto size : sizes) {
        run.tmux.tmux("resize-window -t t -x " + std::to_string(size.width) + " -y " + std::to_string(size.height));
        const std::string row5 = digits.substr(0, static_cast<std::size_t>(std::min(size.width, 79)));
        EXPECT_TRUE(wait_until([&] {
            const auto rows = run.screen();
            return rows.size() > 5 && row_glyphs(rows[4]) == row5 && row_glyphs(rows[5]).empty() &&
                   row_glyphs(rows[0]).rfind("Yellow", 0) == 0;
        })) << size.width << "x" << size.height << "\n" << run.tmux.capture();
    }
    EXPECT_EQ(row_glyphs(run.screen()[24]).rfind("bottom row", 0), 0u) << "the rows below come back";
    run.tmux.send_keys("z");
    run.wait_end();
    EXPECT_EQ(read_file(run.dir / "keys"), "122\n");
}

TEST_F(console_on_tmux, AnExitThroughStdExitHandsTheTerminalBack) {
    demo_run run(80, 25, "exit=3");
    ASSERT_TRUE(run.wait_ready()) << run.tmux.capture();
    run.tmux.send_keys("e");
    run.wait_end();
    EXPECT_EQ(run.status(), "3\n");
    EXPECT_EQ(read_file(run.dir / "after"), read_file(run.dir / "before"));
    EXPECT_EQ(run.tmux.format("#{cursor_flag}"), "1");
    EXPECT_EQ(run.tmux.cursor(), (std::pair<int, int>{1, 8})) << "the last frame was shown";
}

// With set -m the background job gets a process group of its own, which is not the terminal's
// foreground group. The wait makes $? the demo's exit status rather than that of starting the job.
// The single 0 in the keys file is what a read returns when no key can come.
TEST_F(console_on_tmux, ABackgroundRunLeavesTheKeyboardAlone) {
    // A job of its own in the background: no keyboard (no key ever comes), no stop.
    demo_run run(80, 25, "& wait $!", "set -m; ");
    run.wait_end();
    EXPECT_EQ(run.status(), "0\n");
    EXPECT_EQ(read_file(run.dir / "keys"), "0\n");
    EXPECT_EQ(read_file(run.dir / "after"), read_file(run.dir / "before"));
}

TEST_F(console_on_tmux, ASignalRestoresTheTerminalAndEndsTheProgramByIt) {
    const struct {
        const char* name;
        const char* keys;  // sent to the pane, or nullptr for kill
        int sig;
    } cases[] = {
        {"Ctrl-C", "C-c", SIGINT},
        {"Ctrl-\\", "'C-\\'", SIGQUIT},
        {"SIGTERM", nullptr, SIGTERM},
        {"SIGHUP", nullptr, SIGHUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        demo_run run(80, 30);  // taller than the screen: the line below it is on the terminal
        ASSERT_TRUE(run.wait_ready()) << run.tmux.capture();
        if (c.keys != nullptr)
            run.tmux.send_keys(c.keys);
        else
            command_output("pkill -" + std::to_string(c.sig) + " -x -t " + run.pane_tty().substr(5) +
                         " console_demo");
        run.wait_end();
        EXPECT_EQ(run.status(), std::to_string(128 + c.sig) + "\n") << "the shell sees the signal death";
        EXPECT_EQ(read_file(run.dir / "after"), read_file(run.dir / "before"));
        EXPECT_EQ(run.tmux.format("#{cursor_flag}"), "1");
        // The cursor went to the line below the screen area; the shell may have told of the
        // death there ("Terminated") and moved on by a line.
        const auto rows = run.screen();
        const int below = row_glyphs(rows[25]).empty() ? 26 : 27;
        EXPECT_EQ(run.tmux.cursor(), (std::pair<int, int>{1, below})) << run.tmux.capture();
        EXPECT_EQ(row_glyphs(rows[0]).rfind("Yellow", 0), 0u) << "what was painted stays";
        EXPECT_EQ(row_glyphs(rows[24]).rfind("bottom row", 0), 0u);
    }
}

TEST_F(console_on_tmux, SuspendHandsTheTerminalBackAndResumeRepaints) {
    demo_run run(80, 30);
    ASSERT_TRUE(run.wait_ready()) << run.tmux.capture();
    const std::string before = read_file(run.dir / "before");
    run.tmux.send_keys("C-z");
    ASSERT_TRUE(wait_until([&] { return run.modes_now() == before; })) << "modes restored while stopped";
    EXPECT_EQ(run.tmux.format("#{cursor_flag}"), "1");
    command_output("printf '\\033[H\\033[2J' > " + run.pane_tty());  // the screen is lost meanwhile
    command_output("pkill -CONT -t " + run.pane_tty().substr(5) + " .");
    ASSERT_TRUE(wait_until([&] { return row_glyphs(run.screen()[0]).rfind("Yellow", 0) == 0; }))
        << "repainted on resume: " << run.tmux.capture();
    EXPECT_NE(run.modes_now(), before) << "raw mode again";
    run.tmux.send_keys("r");
    run.wait_end();
    EXPECT_EQ(read_file(run.dir / "keys"), "114\n");
    EXPECT_EQ(read_file(run.dir / "after"), before);
}

}  // namespace
}  // namespace talvor
