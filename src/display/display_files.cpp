#include "display/display_files.h"

#include <csignal>
#include <string>

#include "record/fatal.h"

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

void hold_ending_signals(display_files& files) {
    if (files.signals_held) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&ending, sig);
    files.signals_held = sigprocmask(SIG_BLOCK, &ending, &files.signals_before) == 0;
}

// Any signal that came meanwhile is delivered here.
void release_ending_signals(display_files& files) {
    if (!files.signals_held) return;
    files.signals_held = false;
    sigprocmask(SIG_SETMASK, &files.signals_before, nullptr);
}

[[noreturn]] void give_up_writing(console& con, display_files& files, const output_file& failed) {
    discard_output_file(files.plain);
    discard_output_file(files.ansi);
    release_ending_signals(files);
    fail_cannot_write(con, failed.name);
}

}  // namespace

display_files::~display_files() {
    discard_output_file(plain);
    discard_output_file(ansi);
    release_ending_signals(*this);
}

void open_display_files(console& con, display_files& files, std::string_view base) {
    const std::string name(base);
    hold_ending_signals(files);
    if (!open_output_file(files.plain, name + ".BBS")) {
        release_ending_signals(files);
        fail_cannot_open(con, files.plain.name);
    }
    if (!open_output_file(files.ansi, name + ".CLR")) {
        discard_output_file(files.plain);
        release_ending_signals(files);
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
    release_ending_signals(files);
}

}  // namespace talvor
