#include "display/display_files.h"

#include <array>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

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

// Every file of the set, in the order they are opened, flushed and put in place.
std::array<output_file*, 4> members(display_files& files) { return {&files.plain, &files.ansi, &files.html, &files.json}; }

// The files of the set that were opened and not yet put in place or given up.
std::vector<output_file*> open_members(display_files& files) {
    std::vector<output_file*> open;
    for (output_file* f : members(files))
        if (!f->temp_name.empty()) open.push_back(f);
    return open;
}

void discard_all(display_files& files) {
    for (output_file* f : members(files)) discard_output_file(*f);
}

[[noreturn]] void give_up_writing(console& con, display_files& files, const output_file& failed) {
    discard_all(files);
    release_ending_signals(files);
    fail_cannot_write(con, failed.name, failed.error, failed.refused);
}

// The file a name stands for, so that two names of one file are seen as one.
std::filesystem::path file_identity(const std::string& place) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(place, error), error);
    return error ? std::filesystem::path(place) : full;
}

}  // namespace

display_files::~display_files() {
    discard_all(*this);
    release_ending_signals(*this);
}

void open_display_files(console& con, display_files& files, std::string_view base) {
    const std::string name(base);
    hold_ending_signals(files);
    if (!open_output_file(files.plain, name + ".BBS")) {
        release_ending_signals(files);
        fail_cannot_open(con, files.plain.name, files.plain.error, files.plain.refused);
    }
    if (!open_output_file(files.ansi, name + ".CLR")) {
        discard_output_file(files.plain);
        release_ending_signals(files);
        fail_cannot_open(con, files.ansi.name, files.ansi.error, files.ansi.refused);
    }
}

void open_extra_file(console& con, display_files& files, output_file& file, std::string_view name) {
    bool opened = open_output_file(file, name);
    for (output_file* other : members(files))
        if (opened && other != &file && !other->temp_name.empty() &&
            file_identity(other->place) == file_identity(file.place)) {
            opened = false;
            file.error = 0;
            file.refused = "the same file as another output";
        }
    if (!opened) {
        const std::string failed = std::string(name);
        discard_all(files);
        release_ending_signals(files);
        fail_cannot_open(con, failed, file.error, file.refused);
    }
}

void close_display_files(console& con, display_files& files) {
    const std::vector<output_file*> set = open_members(files);
    {
        file_size_signal_ignored guard;
        for (output_file* f : set)
            if (!flush_output_file(*f)) give_up_writing(con, files, *f);
    }
    // Every file is complete: put them in place one after the other, and those already
    // placed back (the latest first) if one cannot follow them.
    std::vector<placed> how;
    for (output_file* f : set) {
        how.push_back(place_output_file(*f));
        if (how.back() == placed::not_placed) {
            for (std::size_t k = how.size() - 1; k-- > 0;) take_back(*set[k], how[k]);
            give_up_writing(con, files, *f);
        }
    }
    for (std::size_t k = 0; k < set.size(); ++k) settle_placed(*set[k], how[k]);
    release_ending_signals(files);
}

}  // namespace talvor
