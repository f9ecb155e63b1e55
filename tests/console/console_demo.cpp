// A tiny program on the real console for the terminal tests: it paints a few cells in
// colours, waits for a key and writes the key codes it got into a file.
//   console_demo <key file> [wait] [exit=<status>]
// With wait, it starts the console only once <key file>.go is there (it makes
// <key file>.waiting first); with exit=, it ends through std::exit without stopping the
// console itself.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/terminal.h"

namespace {

void write_file(const std::string& name, const std::string& text) {
    const std::string temporary = name + ".part";
    if (FILE* f = std::fopen(temporary.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
        std::rename(temporary.c_str(), name.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string key_file = argv[1];
    bool wait = false;
    int exit_status = -1;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "wait") wait = true;
        if (option.rfind("exit=", 0) == 0) exit_status = std::atoi(option.c_str() + 5);
    }
    if (wait) {
        write_file(key_file + ".waiting", "");
        while (::access((key_file + ".go").c_str(), F_OK) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    talvor::console con;
    talvor::start_console(con);
    using namespace talvor;
    _setcursortype(con, no_cursor);
    window(con, 1, 1, 80, 1);
    textattr(con, 14);
    cprintf(con, "Yellow \x01 \xc4\xdb\xb3");
    window(con, 1, 2, 80, 2);
    textattr(con, 0x1f);
    cprintf(con, "White on blue");
    window(con, 1, 3, 80, 3);
    textattr(con, 0x8c);
    cprintf(con, "Blinking red");
    window(con, 1, 5, 80, 5);
    textattr(con, 7);
    for (int i = 0; i < 79; ++i) cprintf(con, "%d", i % 10);
    window(con, 1, 25, 80, 25);
    cprintf(con, "bottom row");
    window(con, 1, 7, 80, 7);
    console_refresh(con, true);
    // The pane's title marks the frame as written: a test that sees it knows the
    // terminal has taken in everything painted before it.
    [[maybe_unused]] const ssize_t marked = ::write(1, "\033]2;ready\033\\", 11);
    write_file(key_file + ".ready", "");

    std::string codes = std::to_string(getch(con));
    while (kbhit(con)) codes += " " + std::to_string(getch(con));
    window(con, 1, 1, 80, 25);
    normvideo(con);
    _setcursortype(con, normal_cursor);
    console_stdout(con, std::string(7, '\n'));
    write_file(key_file, codes + "\n");
    if (exit_status >= 0) std::exit(exit_status);
    stop_console(con);
    return 0;
}
