// What the end-to-end fault tests share: a log of plain calls, whether the tool that
// injects system-call failures is at hand, and a run of the program (or strace running
// it) with no terminal, its output captured.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace talvor::testing {

// `count` calls of three lines each: a caller, the call time and a 2400-baud connect on node 1.
inline std::string plain_calls(int count) {
    std::string log;
    for (int k = 0; k < count; ++k)
        log += "CALLER #" + std::to_string(k + 1) + "\r\nJohn Doe called at 18:02:11 on 11-02-93\r\n" +
               "at 2400 baud using Node 1\r\n";
    return log;
}

inline bool strace_installed() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

// ASAN_OPTIONS for a run under a tracer. Leak checking cannot work under one: a sanitizer
// build would fail every traced run.
inline std::string traced_asan_options() {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
}

// strace running `command`: its trace written to `trace` ("/dev/null" for none), with
// `options` before the command (such as "-f" to follow threads, "-P", a path, or "-e",
// "inject=..."), and the sanitizers' leak check left out of the traced program.
inline std::vector<std::string> under_strace(const std::string& trace, const std::vector<std::string>& options,
                                             const std::vector<std::string>& command) {
    std::vector<std::string> args{"strace", "-o", trace, "-E", "ASAN_OPTIONS=" + traced_asan_options()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// strace marks in its trace the calls it made fail "(INJECTED)" and those it slowed down
// "(DELAYED)": a fault test shows by them that its fault happened.
inline bool trace_shows_injected(const std::string& trace) {
    return read_file(trace).find("(INJECTED)") != std::string::npos;
}
inline bool trace_shows_delayed(const std::string& trace) {
    return read_file(trace).find("(DELAYED)") != std::string::npos;
}
// A call injected with signal=SIGKILL is not marked: the trace shows a call unfinished
// (" = ?", or "<unfinished ...>" where other threads' lines come between) and the tracee
// "killed by SIGKILL" (each of its threads, in the order they were told, not always after).
inline bool trace_shows_killed(const std::string& trace) {
    const std::string text = read_file(trace);
    return text.find("+++ killed by SIGKILL +++") != std::string::npos &&
           (text.find(" = ?\n") != std::string::npos || text.find("<unfinished ...>\n") != std::string::npos);
}

struct program_result {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

struct program_run {
    pid_t pid = -1;
    std::string out_file, err_file;
};

// Starts `args` (strace or the program) with no terminal, standard output and error to
// files in `scratch`, under a file-size limit when `size_limit` is not 0.
inline program_run start_program(const std::vector<std::string>& args, const temp_dir& scratch,
                                 rlim_t size_limit = 0) {
    static int runs = 0;
    program_run run;
    run.out_file = scratch / ("out" + std::to_string(++runs));
    run.err_file = scratch / ("err" + std::to_string(runs));
    run.pid = ::fork();
    if (run.pid == 0) {
        const int none = ::open("/dev/null", O_RDONLY);
        const int out = ::open(run.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(run.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(none, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::signal(SIGXFSZ, SIG_DFL);
        if (size_limit != 0) {
            rlimit limit{size_limit, size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return run;
}

inline program_result finish_program(const program_run& run) {
    int raw = 0;
    ::waitpid(run.pid, &raw, 0);
    program_result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.out = read_file(run.out_file);
    result.err = read_file(run.err_file);
    return result;
}

inline program_result run_program(const std::vector<std::string>& args, const temp_dir& scratch,
                                  rlim_t size_limit = 0) {
    return finish_program(start_program(args, scratch, size_limit));
}

}  // namespace talvor::testing
