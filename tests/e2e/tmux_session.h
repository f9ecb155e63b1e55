// The real binary in a real terminal: a detached tmux session of its own on a private
// server, read back with capture-pane.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace talvor::testing {

inline std::string shell_output(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

inline std::string shell_quoted(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

struct tmux_session {
    std::string server;

    std::string status_file;

    // Starts `command` under sh in a width x height terminal. When it ends its exit
    // status goes to a file and the pane sleeps on, printing nothing, so that the
    // finished screen can be read as the command left it.
    tmux_session(const std::string& command, int width = 80, int height = 25) {
        static int sessions = 0;
        server = "talvor-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++sessions);
        status_file = "/tmp/" + server + ".status";
        std::remove(status_file.c_str());
        std::string script = command + "\necho $? >" + shell_quoted(status_file) + "; exec sleep 600";
        tmux("-f /dev/null new-session -d -s t -x " + std::to_string(width) + " -y " +
             std::to_string(height) + " " + shell_quoted("exec sh -c " + shell_quoted(script)));
    }
    ~tmux_session() {
        tmux("kill-server");
        std::remove(status_file.c_str());
    }
    tmux_session(const tmux_session&) = delete;
    tmux_session& operator=(const tmux_session&) = delete;

    std::string tmux(const std::string& arguments) const {
        return shell_output("env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + server + " " +
                            arguments + " 2>/dev/null");
    }

    void send_keys(const std::string& keys) const { tmux("send-keys -t t " + keys); }

    // The screen as text (-e: with colours as SGR sequences).
    std::string capture(bool colours = false) const {
        return tmux(std::string("capture-pane -p -t t") + (colours ? " -e" : ""));
    }
    std::string format(const std::string& what) const {
        std::string out = tmux("display-message -p -t t " + shell_quoted(what));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    bool finished() const { return ::access(status_file.c_str(), F_OK) == 0; }
    int exit_status() const {
        std::string text = shell_output("cat " + shell_quoted(status_file));
        return text.empty() ? -1 : std::stoi(text);
    }
    // 1-based cursor column and row.
    std::pair<int, int> cursor() const {
        return {std::stoi(format("#{cursor_x}")) + 1, std::stoi(format("#{cursor_y}")) + 1};
    }

    // Polls until `ready` holds or the time is up; true when it held.
    bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds limit =
                                                          std::chrono::seconds(10)) const {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ready();
    }
    bool wait_finished() const { return wait_for([this] { return finished(); }); }
};

}  // namespace talvor::testing
