// The terminal under the program's feet: keys that are several bytes or flow-control
// bytes, SIGCONT at the moments the terminal is handed back, a suspended run that is
// ended, and standard output a closed pipe. The terminal is always handed back as it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <string>
#include <thread>

#include "robustness/pty_program.h"
#include "robustness/run_checks.h"
#include "support/fault_runs.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace talvor {
namespace {

using namespace testing;

// Keys typed while the run waits for its log (a FIFO), then the log: a key that is not P
// stops the scan at once; P pauses it until the next key, which goes on.
TEST(TerminalFaults, EveryKeyIsOneKeystroke) {
    const struct {
        const char* what;
        std::string keys;
        bool whole_log;  // the scan goes on to the end
    } cases[] = {
        {"P, then a two-byte UTF-8 character, which goes on", "p\xc3\xa9", true},
        {"P, then a three-byte UTF-8 character", "p\xe2\x82\xac", true},
        {"Ctrl-S stops the scan like any other key", "\x13", false},
        {"Ctrl-Q stops it too", "\x11", false},
    };
    constexpr int all_calls = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir logs, out;
        const std::string fifo = logs / "CALLERS.LOG";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        pty_options options;
        options.args = {logs.str(), out / "B"};
        pty_program program(options);
        ASSERT_TRUE(program.wait_for_output("Calls by Node and Speed", 5000)) << program.how_it_ended();
        const std::uint64_t read_before = program.bytes_read();
        program.type(c.keys);
        // The keys wait on the terminal before the log comes, or the program has taken them
        // in already (slower, under an emulator, it may look for keys only after they came).
        auto keys_in = [&] {
            return program.input_waiting() == c.keys.size() || program.bytes_read() >= read_before + c.keys.size();
        };
        for (int waited = 0; !keys_in() && waited < 10000; waited += 10) program.pump(10);
        ASSERT_TRUE(keys_in()) << "the keys are neither waiting nor taken in";
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::string log = plain_calls(all_calls);
        ASSERT_EQ(::write(writer, log.data(), log.size()), static_cast<ssize_t>(log.size()));
        ::close(writer);
        ASSERT_TRUE(program.pump(10000)) << "the run did not end (output stopped?)";
        EXPECT_TRUE(program.exited_with(0)) << program.how_it_ended();
        EXPECT_TRUE(same_modes(program.modes_before, program.modes_now())) << "the terminal's modes were not restored";
        const long callers = callers_written(out / "B.BBS");
        if (c.whole_log)
            EXPECT_EQ(callers, all_calls);
        else
            EXPECT_LT(callers, all_calls);
    }
}

// Every change of a signal's action slowed down (strace), and SIGCONT sent over and over
// meanwhile: none may put the keyboard mode back once the terminal has been handed back,
// at the normal end or when a signal ends the run.
TEST(TerminalFaults, SigcontWhileTheTerminalIsHandedBack) {
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    for (bool terminated : {false, true}) {
        SCOPED_TRACE(terminated ? "ended by SIGTERM" : "a normal end");
        temp_dir logs, out;
        if (terminated)
            ASSERT_EQ(::mkfifo((logs / "CALLERS.LOG").c_str(), 0600), 0);  // waits for ever
        else
            write_file(logs / "CALLERS.LOG", plain_calls(3));
        const std::string trace = out / "trace";
        pty_program program(pty_command(under_strace(trace, {"-e", "inject=rt_sigaction:delay_enter=100000"},
                                                     {TALVOR_BINARY, logs.str(), out / "B"})));
        pid_t talvor = -1;
        for (int waited = 0; talvor <= 0 && waited < 20000; waited += 10) {
            program.pump(10);
            talvor = program.traced_child();
        }
        ASSERT_GT(talvor, 0);
        if (terminated) {
            ASSERT_TRUE(program.wait_for_output("Calls by Node and Speed", 20000)) << program.how_it_ended();
            ::kill(talvor, SIGTERM);
        }
        for (int sent = 0; !program.pump(5) && sent < 4000; ++sent) ::kill(talvor, SIGCONT);
        ASSERT_TRUE(program.ended) << "the run did not end";
        if (terminated)
            EXPECT_TRUE(program.killed_by(SIGTERM)) << program.how_it_ended();
        else
            EXPECT_TRUE(program.exited_with(0)) << program.how_it_ended();
        EXPECT_TRUE(same_modes(program.modes_before, program.modes_now())) << "the terminal was left raw";
        EXPECT_TRUE(trace_shows_delayed(trace)) << "no change of action was slowed down";
    }
}

// 'X' once the process is gone: reaped, its /proc entry may vanish between the open and
// the read (ESRCH), which a stream would throw for.
char process_state(pid_t pid) {
    std::string text(4096, '\0');
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (f == nullptr) return 'X';
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    const std::size_t paren = text.rfind(')');
    return paren == std::string::npos || paren + 2 >= text.size() ? 'X' : text[paren + 2];
}

// In an interactive shell: Ctrl-Z, then `kill %1`. The job ends.
TEST(TerminalFaults, ASuspendedRunCanBeEnded) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    temp_dir logs, out;
    ASSERT_EQ(::mkfifo((logs / "CALLERS.LOG").c_str(), 0600), 0);  // the run waits for it
    tmux_pane pane("PS1='$ ' exec bash --norc --noprofile -i", 80, 25);
    ASSERT_TRUE(wait_until([&] { return pane.capture().find('$') != std::string::npos; }));
    pane.send_keys(shell_quoted(std::string(TALVOR_BINARY) + " " + logs.str() + " " + (out / "B")) + " Enter");
    ASSERT_TRUE(wait_until([&] { return pane.capture().find("Calls by Node and Speed") != std::string::npos; }));
    const pid_t shell = std::stoi("0" + pane.format("#{pane_pid}"));
    const pid_t talvor = first_child(shell);  // the job: under qemu-user, the emulator running it
    ASSERT_GT(talvor, 0);
    pane.send_keys("C-z");
    ASSERT_TRUE(wait_until([&] { return process_state(talvor) == 'T'; })) << "not suspended";
    pane.send_keys("'kill %1' Enter");
    const bool ended = wait_until([&] { return process_state(talvor) == 'Z' || process_state(talvor) == 'X'; },
                                  std::chrono::seconds(5));
    EXPECT_TRUE(ended) << "the job is still there, state " << process_state(talvor);
    if (!ended) ::kill(talvor, SIGKILL);
}

// Standard input the terminal, standard output a pipe nobody reads any more: the failure
// message cannot be written, and the run still ends as itself, the terminal handed back.
// The pipe's reader closes its end and then makes the file `closed`, which the run waits
// for; the trace shows the write that found the pipe closed.
TEST(TerminalFaults, AClosedPipeOnStandardOutput) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    if (!strace_installed()) GTEST_SKIP() << "strace is not installed";
    temp_dir dir;
    const std::string trace = dir / "trace";
    std::string run;
    for (const std::string& word :
         under_strace(trace, {"-e", "trace=write"}, {TALVOR_BINARY, dir / "missing", dir / "B"}))
        run += shell_quoted(word) + " ";
    const std::string closed = shell_quoted(dir / "closed");
    tmux_pane pane("stty -g >" + shell_quoted(dir / "before") + "; (until [ -e " + closed +
                       " ]; do sleep 0.01; done; " + run + "; echo $? >" + shell_quoted(dir / "status") +
                       ") | (exec 0<&-; : >" + closed + "); stty -g >" + shell_quoted(dir / "after") +
                       "; exec sleep 600",
                   80, 25);
    ASSERT_TRUE(wait_until([&] { return !read_file(dir / "after").empty(); }));
    EXPECT_EQ(read_file(dir / "status"), "255\n");
    EXPECT_EQ(read_file(dir / "after"), read_file(dir / "before")) << "the terminal was left raw";
    EXPECT_NE(read_file(trace).find("write(1, \"Cannot open"), std::string::npos) << read_file(trace);
    EXPECT_NE(read_file(trace).find("= -1 EPIPE"), std::string::npos) << "no write found the pipe closed\n"
                                                                     << read_file(trace);
}

}  // namespace
}  // namespace talvor
