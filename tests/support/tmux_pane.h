// A real terminal for the console tests: one tmux pane on a private server, driven
// and read back from the test (send-keys, capture-pane, display-message).
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

namespace talvor::testing {

inline std::string command_output(const std::string& command) {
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

inline bool tmux_installed() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

inline std::string file_text(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls until `ready` holds or the time is up; true when it held.
inline bool wait_until(const std::function<bool()>& ready,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

// A private directory for one test, removed afterwards with everything in it.
struct scratch_dir {
    std::filesystem::path path;
    scratch_dir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talvor-console-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path = pattern;
    }
    ~scratch_dir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    std::string str() const { return path.string(); }
};

struct tmux_pane {
    std::string server;

    // Runs `script` under sh in a detached width x height pane.
    tmux_pane(const std::string& script, int width, int height) {
        static int panes = 0;
        server = "talvor-console-" + std::to_string(::getpid()) + "-" + std::to_string(++panes);
        tmux("-f /dev/null new-session -d -s t -x " + std::to_string(width) + " -y " + std::to_string(height) +
             " " + shell_quoted("exec sh -c " + shell_quoted(script)));
    }
    ~tmux_pane() { tmux("kill-server"); }
    tmux_pane(const tmux_pane&) = delete;
    tmux_pane& operator=(const tmux_pane&) = delete;

    std::string tmux(const std::string& arguments) const {
        return command_output("env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + server + " " + arguments +
                              " 2>/dev/null");
    }
    void send_keys(const std::string& keys) const { tmux("send-keys -t t " + keys); }
    // The screen as text; with `colours`, SGR sequences before the cells they colour.
    std::string capture(bool colours = false) const {
        return tmux(std::string("capture-pane -p -t t") + (colours ? " -e" : ""));
    }
    // The shell line that gives the pane the title `mark`, which no capture shows: tmux
    // takes in what the pane's programs write in order, so once the pane bears the mark
    // (marked), everything written before it is on the screen.
    static std::string mark_line(const std::string& mark) {
        return "printf '\\033]2;%s\\033\\\\' " + shell_quoted(mark);
    }
    bool marked(const std::string& mark) const { return format("#{pane_title}") == mark; }
    std::string format(const std::string& what) const {
        std::string out = tmux("display-message -p -t t " + shell_quoted(what));
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // 1-based cursor column and row.
    std::pair<int, int> cursor() const {
        return {std::stoi("0" + format("#{cursor_x}")) + 1, std::stoi("0" + format("#{cursor_y}")) + 1};
    }
};

}  // namespace talvor::testing
