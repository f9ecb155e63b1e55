#include "display/display_files.h"

#include <csignal>
#include <string>

#include "driver/fatal.h"

namespace talvor {

namespace {

// A file-size limit must come back as a write error, not end the process: the signal
// it raises is ignored while the files are written, and what was there is restored.
struct file_size_signal_ignored {
    struct sigaction saved {};
    file_size_signal_ignored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved);
    }
    ~file_size_signal_ignored() { sigaction(SIGXFSZ, &saved, nullptr); }
    file_size_signal_ignored(const file_size_signal_ignored&) = delete;
    file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;
};

[[noreturn]] void give_up_writing(console& con, display_files& files, const output_file& failed) {
    discard_output_file(files.plain);
    discard_output_file(files.ansi);
    fail_cannot_write(con, failed.name);
}

}  // namespace

void open_display_files(console& con, display_files& files, std::string_view base) {
    const std::string name(base);
    if (!open_output_file(files.plain, name + ".BBS")) fail_cannot_open(con, files.plain.name);
    if (!open_output_file(files.ansi, name + ".CLR")) {
        discard_output_file(files.plain);
        fail_cannot_open(con, files.ansi.name);
    }
}

void close_display_files(console& con, display_files& files) {
    {
        file_size_signal_ignored guard;
        if (!flush_output_file(files.plain)) give_up_writing(con, files, files.plain);
        if (!flush_output_file(files.ansi)) give_up_writing(con, files, files.ansi);
    }
    // Both files are complete: put them in place, and the plain one back if the ANSI
    // one cannot follow it.
    const placed plain = place_output_file(files.plain);
    if (plain == placed::not_placed) give_up_writing(con, files, files.plain);
    const placed ansi = place_output_file(files.ansi);
    if (ansi == placed::not_placed) {
        take_back(files.plain, plain);
        give_up_writing(con, files, files.ansi);
    }
    settle_placed(files.plain, plain);
    settle_placed(files.ansi, ansi);
}

}  // namespace talvor
