// The real binary on a pseudo-terminal of its own: the test holds the master side, the
// program runs in a session of its own with the terminal as its controlling terminal
// (so that closing the master hangs it up, as a dropped line does), 80 x 25, TERM=xterm.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace talvor::testing {

// The children of process `pid`'s main thread, oldest first; none when it is gone.
inline std::vector<pid_t> children_of(pid_t pid) {
    std::vector<pid_t> children;
    const std::string name = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    FILE* f = std::fopen(name.c_str(), "r");
    if (f == nullptr) return children;
    for (int child; std::fscanf(f, "%d", &child) == 1;) children.push_back(child);
    std::fclose(f);
    return children;
}

// The first child of process `pid`; -1 when it has none (or is gone).
inline pid_t first_child(pid_t pid) {
    const std::vector<pid_t> children = children_of(pid);
    return children.empty() ? -1 : children.front();
}

// The first child of process `parent` that has run a program of its own: its executable
// is not its parent's. -1 while there is none. A tracer forks short-lived copies of itself
// (probes of what the kernel can do) before the program it runs, and the program's
// process is a copy of the tracer until it has run exec: neither may be taken for the
// program. (Under qemu-user the program's executable is the emulator.)
inline pid_t child_that_ran_exec(pid_t parent) {
    auto executable = [](pid_t pid) {
        std::error_code error;
        auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        return error ? std::filesystem::path() : exe;
    };
    const std::filesystem::path own = executable(parent);
    if (own.empty()) return -1;
    for (pid_t child : children_of(parent))
        if (const auto exe = executable(child); !exe.empty() && exe != own) return child;
    return -1;
}

struct pty_options {
    std::vector<std::string> args;  // after the program name
    std::string typeahead;          // keys waiting on the terminal before the program starts
    rlim_t file_size_limit = 0;     // bytes, 0 for none
    bool hangup_ignored = false;    // SIGHUP ignored, as under nohup
    std::string stdout_file;        // standard output to this file instead of the terminal
    std::string stderr_file = {};   // standard error likewise
    std::string program = TALVOR_BINARY;  // looked up on PATH when it has no slash
};

// Options that run `command` (its first word the program) on the terminal.
inline pty_options pty_command(const std::vector<std::string>& command) {
    pty_options options;
    options.program = command.at(0);
    options.args.assign(command.begin() + 1, command.end());
    return options;
}

struct pty_program {
    int master = -1;
    int slave = -1;  // kept open so that the terminal's modes can be read after the program ends
    pid_t pid = -1;
    bool ended = false;
    int wait_status = 0;
    std::string output;
    termios modes_before{};

    explicit pty_program(const pty_options& options) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return;
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::tcgetattr(slave, &modes_before);
        if (!options.typeahead.empty()) {
            [[maybe_unused]] ssize_t n = ::write(master, options.typeahead.data(), options.typeahead.size());
        }

        std::vector<std::string> args{options.program};
        args.insert(args.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TERM=", 5) != 0 && std::strncmp(*e, "TMUX", 4) != 0) env.emplace_back(*e);
        env.emplace_back("TERM=xterm");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
            if (slave > 2) ::close(slave);
            for (const auto& [fd, file] : {std::pair{1, &options.stdout_file}, std::pair{2, &options.stderr_file}}) {
                if (file->empty()) continue;
                const int out = ::open(file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                ::dup2(out, fd);
                ::close(out);
            }
            ::signal(SIGHUP, options.hangup_ignored ? SIG_IGN : SIG_DFL);
            ::signal(SIGXFSZ, SIG_DFL);
            if (options.file_size_limit != 0) {
                rlimit limit{options.file_size_limit, options.file_size_limit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~pty_program() {
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wait_status, 0);
        }
        hang_up();
    }
    pty_program(const pty_program&) = delete;
    pty_program& operator=(const pty_program&) = delete;

    // Takes the program's output for up to `ms` milliseconds or until it has ended.
    // True when it has ended.
    bool pump(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            drain();
            if (!ended && ::waitpid(pid, &wait_status, WNOHANG) == pid) ended = true;
            if (ended) {
                drain();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master, POLLIN, 0};
            const int wait_ms = static_cast<int>(std::min<long>(left.count(), 20));
            if (master >= 0)
                ::poll(&p, 1, wait_ms);
            else
                ::usleep(static_cast<useconds_t>(wait_ms) * 1000);
        }
    }

    bool wait_for_output(std::string_view text, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (output.find(text) == std::string::npos) {
            if (pump(20) || std::chrono::steady_clock::now() > until) return output.find(text) != std::string::npos;
        }
        return true;
    }

    // Bytes typed that wait on the terminal for the program to read (in raw mode; in line
    // mode only whole lines count).
    std::size_t input_waiting() const {
        int n = 0;
        return ::ioctl(slave, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    // Bytes the program has read so far, from any file (the kernel's count, /proc/<pid>/io).
    std::uint64_t bytes_read() const {
        FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
        if (f == nullptr) return 0;
        unsigned long long rchar = 0;
        if (std::fscanf(f, "rchar: %llu", &rchar) != 1) rchar = 0;
        std::fclose(f);
        return rchar;
    }

    void type(std::string_view keys) { [[maybe_unused]] ssize_t n = ::write(master, keys.data(), keys.size()); }

    // The terminal goes away: both sides closed, the program's session hung up.
    void hang_up() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = slave = -1;
    }

    // The program that the program runs (a program that runs another, such as a tracer);
    // -1 while there is none.
    pid_t traced_child() const { return child_that_ran_exec(pid); }

    termios modes_now() const {
        termios t{};
        ::tcgetattr(slave, &t);
        return t;
    }

    bool exited_with(int status) const { return ended && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == status; }
    bool killed_by(int sig) const { return ended && WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == sig; }
    std::string how_it_ended() const {
        if (!ended) return "still running";
        if (WIFEXITED(wait_status)) return "exit status " + std::to_string(WEXITSTATUS(wait_status));
        return std::string("signal ") + ::strsignal(WTERMSIG(wait_status));
    }

private:
    void drain() {
        if (master < 0) return;
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                if (output.size() < (64u << 20)) output.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            return;
        }
    }
};

inline bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && ::cfgetispeed(&a) == ::cfgetispeed(&b) &&
           ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

}  // namespace talvor::testing
