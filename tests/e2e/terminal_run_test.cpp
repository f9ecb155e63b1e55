// The real binary on a real terminal: the finished screen, the cursor, the terminal's
// modes afterwards, keys typed ahead, a small terminal and a redirected run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/fixed_memory.h"
#include "console/sgr.h"
#include "driver/run.h"
#include "robustness/run_checks.h"
#include "support/captured_screen.h"
#include "support/fault_runs.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace talvor {
namespace {

using testing::parse_capture;
using testing::read_file;
using testing::shell_quoted;
using testing::temp_dir;
using testing::tmux_pane;
using testing::wait_until;
using testing::write_file;

const std::string binary = TALVOR_BINARY;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A small log of two calls.
const char* small_log =
    "CALLER #1041\r\n"
    "John Doe called at 18:02:11 on 11-02-93\r\n"
    "at 2400 baud using Node 1\r\n"
    "Downloaded TETRIS.ZIP\r\n"
    "Zmodem download of TETRIS.ZIP at 2400 bps: 231 cps\r\n"
    "Executed Door K\r\n"
    "CALLER #1042\r\n"
    "Jane Roe called at 09:15:40 on 11-09-93\r\n"
    "at 14400 bps using Node 2\r\n";

// The binary started by sh in a tmux pane. When it ends, its exit status goes to a
// file and the pane sleeps on, printing nothing, so the screen stays as it was left.
// It has finished once the pane is marked after it: all it wrote is then on the screen.
struct tmux_session {
    std::string status_file;
    tmux_pane pane;

    explicit tmux_session(const std::string& command, int width = 80, int height = 25)
        : status_file(next_status_file()),
          pane(command + "\necho $? >" + shell_quoted(status_file) + "; " + tmux_pane::mark_line("finished") +
                   "; exec sleep 600",
               width, height) {}
    ~tmux_session() { std::filesystem::remove(status_file); }

    static std::string next_status_file() {
        static int runs = 0;
        return "/tmp/talvor-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++runs) + ".status";
    }
    bool finished() const { return std::filesystem::exists(status_file) && pane.marked("finished"); }
    bool wait_finished() const { return wait_until([this] { return finished(); }); }
    int exit_status() const {
        std::string text = read_file(status_file);
        return text.empty() ? -1 : std::stoi(text);
    }
    bool wait_for(const std::function<bool()>& ready) const { return wait_until(ready); }
    std::string capture(bool colours = false) const { return pane.capture(colours); }
    std::pair<int, int> cursor() const { return pane.cursor(); }
    void send_keys(const std::string& keys) const { pane.send_keys(keys); }
};

// Keys typed ahead of the program: the shell shows a prompt and waits for the file `go`
// before it runs `command`; type_ahead types the keys, sees them echoed (they are then
// waiting on the terminal) and makes `go`.
constexpr const char* typing_prompt = "typing ahead:";

std::string after_typing(const std::string& go, const std::string& command) {
    return "printf '" + std::string(typing_prompt) + "'; until [ -e " + shell_quoted(go) + " ]; do sleep 0.01; done; " +
           command;
}

// `keys` in tmux's names; `echoed`, how the terminal echoes them.
bool type_ahead(const tmux_session& t, const std::string& go, const std::string& keys, const std::string& echoed) {
    if (!t.wait_for([&] { return t.capture().find(typing_prompt) != std::string::npos; })) return false;
    t.send_keys(keys);
    const bool waiting =
        t.wait_for([&] { return t.capture().find(std::string(typing_prompt) + echoed) != std::string::npos; });
    write_file(go, "");
    return waiting;
}

struct terminal_run : ::testing::Test {
    temp_dir dir;
    void SetUp() override {
        if (!testing::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    }
    // The shell line that records the terminal's modes around the run, keeping its status
    // (the shell itself survives a Ctrl-C; the program does not).
    std::string wrapped(const std::string& arguments) {
        return "trap : INT; stty -a >" + shell_quoted(dir / "stty.before") + "; " + binary + " " + arguments +
               "; s=$?; stty -a >" + shell_quoted(dir / "stty.after") + "; (exit $s)";
    }
    void expect_modes_restored() {
        EXPECT_EQ(read_file(dir / "stty.before"), read_file(dir / "stty.after"));
    }
};

TEST_F(terminal_run, FinishedScreen) {
    write_file(dir / "CALLERS.LOG", small_log);
    tmux_session t(binary + " " + dir.str() + " " + (dir / "OUT"));
    ASSERT_TRUE(t.wait_finished());
    EXPECT_EQ(t.exit_status(), 0);
    auto rows = lines_of(t.capture());
    ASSERT_GE(rows.size(), 24u);
    EXPECT_EQ(rows[0].rfind("TALVOR v1.2 ■ ", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("Log Line#: 9", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find("Caller#: 1042"), std::string::npos) << rows[1];
    EXPECT_NE(rows[1].find("Date: 11-09-93"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[14].rfind("BPS:avg/max ■ 1200:0/0 ■ 2400:231/231 ■ 9600:0/0 ■ 14400:0/0", 0), 0u)
        << rows[14];
    EXPECT_EQ(rows[16].rfind("Most Used Door: Door K, 1 uses!", 0), 0u) << rows[16];
    EXPECT_NE(rows[22].find("├   100% Complete"), std::string::npos) << rows[22];
    EXPECT_EQ(rows[23].rfind("Writing displays: " + std::string() + "██████████████████████ Done!",
                             0),
              0u)
        << rows[23];
    EXPECT_NE(rows[23].find("Available Memory: "), std::string::npos);
    // Handed back below the screen, so that the prompt leaves row 24 as it is.
    EXPECT_EQ(t.cursor(), std::make_pair(1, 25));

    // Colours: the section titles yellow, a rule light blue, the banner's FREEWARE! blinking.
    std::string coloured = t.capture(true);
    EXPECT_NE(coloured.find("Calls by Node and Speed"), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[93m"), std::string::npos);  // yellow (bright)
    EXPECT_NE(coloured.find("\x1b[94m"), std::string::npos);  // light blue
    EXPECT_NE(coloured.find("\x1b[5m"), std::string::npos);   // blink

    EXPECT_TRUE(std::filesystem::exists(dir / "OUT.BBS"));
    EXPECT_TRUE(std::filesystem::exists(dir / "OUT.CLR"));
}

using testing::fixed_memory;

// What the terminal shows is the model of the same run read line by line, cell by cell,
// glyph and colours, but for the memory figure, which the two runs read at different
// times.
void expect_terminal_shows_the_model(const temp_dir& dir, const std::string& log, const std::string& options_given) {
    write_file(dir / "CALLERS.LOG", log);
    tmux_session t(binary + " " + options_given + " " + dir.str() + " " + (dir / "OUT"));
    ASSERT_TRUE(t.wait_finished());
    EXPECT_EQ(t.exit_status(), 0);

    console con;
    con.memory = fixed_memory;
    con.stdout_fd = ::open("/dev/null", O_WRONLY);
    options opts;
    opts.operands = {dir.str(), dir / "MODEL"};
    opts.threads = 1;
    ASSERT_EQ(run_talvor(con, opts), 0);
    ::close(con.stdout_fd);

    auto shown = parse_capture(t.capture(true));
    ASSERT_GE(shown.size(), 25u);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            if (row == 24 && column >= 74) continue;  // the memory figure
            SCOPED_TRACE("row " + std::to_string(row) + " column " + std::to_string(column));
            const cell& expected = con.model.at(column, row);
            const auto& line = shown[static_cast<std::size_t>(row - 1)];
            if (static_cast<std::size_t>(column) > line.size()) {
                // capture-pane leaves out the blanks at the end of a row
                EXPECT_EQ(expected.ch, ' ');
                continue;
            }
            const auto& got = line[static_cast<std::size_t>(column - 1)];
            ASSERT_EQ(got.glyph, cp437_glyph(expected.ch));
            if (expected.ch == ' ' && (expected.attr & 0x70) == 0) continue;  // colour of a blank is unseen
            const int fg = expected.attr & 15;
            EXPECT_EQ(got.fg, (fg & 8 ? 90 : 30) + ansi_colour(fg & 7));
            EXPECT_EQ(got.blink, (expected.attr & 0x80) != 0);
        }
    }
    // The model's cursor stays at the start of row 24; the terminal's is handed back a line lower.
    EXPECT_EQ(std::make_pair(con.model.cursor_x, con.model.cursor_y), std::make_pair(1, 24));
    EXPECT_EQ(t.cursor(), std::make_pair(1, 25));
    EXPECT_EQ(read_file(dir / "OUT.BBS"), read_file(dir / "MODEL.BBS"));
    EXPECT_EQ(read_file(dir / "OUT.CLR"), read_file(dir / "MODEL.CLR"));
}

TEST_F(terminal_run, TheTerminalShowsTheModelOfTheRun) {
    expect_terminal_shows_the_model(dir, read_file(std::string(TALVOR_SOURCE_DIR) + "/examples/CALLERS.LOG"), "");
}

// Counted by threads, the sample log a dozen times over: the same screen at the end.
TEST_F(terminal_run, CountedByThreadsTheTerminalShowsTheSameModel) {
    const std::string sample = read_file(std::string(TALVOR_SOURCE_DIR) + "/examples/CALLERS.LOG");
    std::string log;
    while (log.size() < (3u << 20)) log += sample;
    expect_terminal_shows_the_model(dir, log, "--threads 4");
}

TEST_F(terminal_run, ModesAreRestoredAfterANormalRunAFatalErrorAndCtrlC) {
    write_file(dir / "CALLERS.LOG", small_log);
    {
        tmux_session t(wrapped(dir.str() + " " + (dir / "OUT")));
        ASSERT_TRUE(t.wait_finished());
        EXPECT_EQ(t.exit_status(), 0);
        expect_modes_restored();
    }
    {
        // The display files cannot be opened: the message after the scan, exit 255.
        tmux_session t(wrapped(dir.str() + " " + (dir / "missing/OUT")));
        ASSERT_TRUE(t.wait_finished());
        EXPECT_EQ(t.exit_status(), 255);
        expect_modes_restored();
        std::string screen = t.capture();
        screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
        EXPECT_NE(screen.find("Cannot open: \"" + testing::upper(dir / "missing/OUT.BBS") + "\""), std::string::npos)
            << screen;
    }
    {
        // A P typed ahead pauses the scan at its first line; Ctrl-C ends the run there.
        tmux_session t(after_typing(dir / "go", wrapped(dir.str() + " " + (dir / "OUT2"))));
        ASSERT_TRUE(type_ahead(t, dir / "go", "p", "p")) << t.capture();
        ASSERT_TRUE(t.wait_for([&] { return t.capture().find("Press any key") != std::string::npos; }));
        t.send_keys("C-c");
        ASSERT_TRUE(t.wait_finished());
        EXPECT_EQ(t.exit_status(), 130);
        expect_modes_restored();
        EXPECT_FALSE(std::filesystem::exists(dir / "OUT2.BBS"));
    }
}

// A key typed ahead stops the run at its first line: the warning says a key did it,
// not that the log has no call, and with --keep-if-no-call the earlier files stay.
TEST_F(terminal_run, KeysTypedAheadAreHonoured) {
    const std::string stopped = "talvor: stopped by a key at line 1 of '";
    struct example {
        const char* keys;
        const char* echoed;
        const char* options;
        bool whole_log_counted;
        std::string warning;  // after the quoted log's name
    } examples[] = {
        {"x", "x", "", false, "before any call was counted; the bulletins show zeros\n"},
        {"p x", "px", "", true, ""},
        {"Up", "^[[A", "--threads 1", false, "before any call was counted; the bulletins show zeros\n"},
        {"q", "q", "--keep-if-no-call", false, "before any call was counted; the earlier files are kept\n"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.keys);
        temp_dir run;
        write_file(run / "CALLERS.LOG", small_log);
        write_file(run / "OUT.BBS", "earlier\r\n");
        // The keys are waiting before the program has started.
        tmux_session t(after_typing(run / "go", binary + " " + e.options + " " + run.str() + " " + (run / "OUT") +
                                                    " 2>" + shell_quoted(run / "err.txt")));
        ASSERT_TRUE(type_ahead(t, run / "go", e.keys, e.echoed)) << t.capture();
        ASSERT_TRUE(t.wait_finished());
        EXPECT_EQ(t.exit_status(), 0);
        std::string bulletin = read_file(run / "OUT.BBS");
        if (std::string(e.options) == "--keep-if-no-call")
            EXPECT_EQ(bulletin, "earlier\r\n");
        else
            EXPECT_NE(bulletin.find(e.whole_log_counted ? " Callers: 2 " : " Callers: 0 "), std::string::npos)
                << bulletin;
        EXPECT_EQ(read_file(run / "err.txt"),
                  e.warning.empty() ? "" : stopped + (run / "CALLERS.LOG") + "' " + e.warning);
    }
}

// A key pressed while threads count a large log stops the count at once, whatever the
// number of threads: the record says the key stopped it short of the end, and the key
// was the program's, not left for the shell that reads the terminal after it. Every read
// of the log is slowed down (strace), so that the count still goes on, seconds long, when
// the key comes after the screen has been painted, however fast the machine.
TEST_F(terminal_run, AKeyStopsAThreadedCountAndIsTakenByIt) {
    if (!testing::strace_installed()) GTEST_SKIP() << "strace is not installed";
    ASSERT_EQ(std::system((std::string("'") + TALVOR_LOG_MAKER + "' --seed 20 --size 512M --days 36500 -o " +
                           shell_quoted(dir / "big.log"))
                              .c_str()),
              0);
    const std::uintmax_t size = std::filesystem::file_size(dir / "big.log");
    for (int threads : {2, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const std::string n = std::to_string(threads);
        const std::string left = dir / ("left" + n), json = dir / ("run" + n + ".json"), trace = dir / ("trace" + n);
        std::string run;
        for (const std::string& word :
             testing::under_strace(trace, {"-f", "-e", "trace=pread64", "-e", "inject=pread64:delay_enter=1000"},
                                   {binary, "--threads", n, "--json", json, dir / "big.log", dir / ("OUT" + n)}))
            run += shell_quoted(word) + " ";
        // After the run, one byte is read from the terminal if one waits (0.3 s at most).
        tmux_session t(run + "; s=$?; stty -icanon min 0 time 3; dd bs=1 count=1 of=" + shell_quoted(left) +
                       " 2>/dev/null; stty icanon; (exit $s)");
        ASSERT_TRUE(t.wait_for([&] { return t.capture().find("Calls by Node and Speed") != std::string::npos; }))
            << t.capture();
        t.send_keys("x");
        ASSERT_TRUE(t.wait_finished());
        EXPECT_EQ(t.exit_status(), 0);
        const std::string record = read_file(json);
        EXPECT_NE(record.find("\"stopped_by_key\": true"), std::string::npos) << record.substr(0, 400);
        const std::string progress = lines_of(t.capture())[22];
        EXPECT_EQ(progress.find("100% Complete"), std::string::npos) << progress;
        EXPECT_EQ(read_file(left), "") << "the key reached the shell";
        EXPECT_TRUE(testing::trace_shows_delayed(trace)) << "no read was slowed down";
        EXPECT_GT(size, 500u << 20);
    }
    std::filesystem::remove(dir / "big.log");
}

TEST_F(terminal_run, ASmallTerminalIsClippedNotScrolled) {
    write_file(dir / "CALLERS.LOG", small_log);
    {
        // Paused at its first line by a P typed ahead (the pause prompt on row 24 is clipped).
        tmux_session t(after_typing(dir / "go", binary + " " + dir.str() + " " + (dir / "OUT")), 60, 20);
        ASSERT_TRUE(type_ahead(t, dir / "go", "p", "p")) << t.capture();
        ASSERT_TRUE(t.wait_for([&] { return t.capture().find("Callers:") != std::string::npos; }));
        auto rows = lines_of(t.capture());
        // Row 1 still shows the banner: nothing scrolled it away.
        EXPECT_EQ(rows[0].rfind("TALVOR v1.2 ■ ", 0), 0u) << rows[0];
        EXPECT_EQ(rows[2].rfind("──────", 0), 0u) << rows[2];
        for (const std::string& row : rows) EXPECT_LE(row.size(), 60u * 3) << row;
        t.send_keys("x");
        ASSERT_TRUE(t.wait_finished());
    }
    {
        // At the end the terminal is handed back one line lower: on 20 rows that scrolls one line.
        tmux_session t(binary + " " + dir.str() + " " + (dir / "OUT"), 60, 20);
        ASSERT_TRUE(t.wait_finished());
        auto rows = lines_of(t.capture());
        EXPECT_EQ(rows[0].rfind("Log Line#: 9", 0), 0u) << rows[0];
        EXPECT_EQ(rows[1].rfind("──────", 0), 0u) << rows[1];
        EXPECT_EQ(rows[19].find_first_not_of(' '), std::string::npos) << rows[19];
        EXPECT_EQ(t.cursor(), std::make_pair(1, 20));
    }
}

TEST_F(terminal_run, ARedirectedRunPaintsNothing) {
    write_file(dir / "CALLERS.LOG", small_log);
    tmux_session t(binary + " " + dir.str() + " " + (dir / "OUT") + " >" + shell_quoted(dir / "stdout"));
    ASSERT_TRUE(t.wait_finished());
    EXPECT_EQ(t.exit_status(), 0);
    std::string screen = t.capture();
    EXPECT_EQ(screen.find_first_not_of("\n "), std::string::npos) << screen;
    EXPECT_EQ(read_file(dir / "stdout"), "") << "a run without a terminal that succeeds prints nothing";
    EXPECT_TRUE(std::filesystem::exists(dir / "OUT.BBS"));
}

}  // namespace
}  // namespace talvor
