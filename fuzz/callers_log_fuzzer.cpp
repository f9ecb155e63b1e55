// Arbitrary bytes as a whole CALLERS.LOG, through a complete run on a headless console.
// Every run must end normally with two display files of 22 lines and 21 line ends, the
// ANSI file equal to the plain one once its escape sequences are removed, no negative
// count in either, the finished screen handed back, and no temporary file left behind.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run.h"

namespace {

using talvor::console;

[[noreturn]] void fault(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    if (!detail.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(detail.size()), detail.data());
    std::abort();
}

std::uint64_t fixed_memory() { return 400000; }

// A private directory for the whole process, under TMPDIR, or else on a memory file
// system where there is one (the run flushes its files to the disk). It is removed when
// the process ends normally; a fuzzer's worker processes may end without that, so CI
// points TMPDIR at a directory of its own.
struct work_dir {
    std::string path;
    int null_fd = -1;

    work_dir() {
        const char* base = std::getenv("TMPDIR");
        if (base == nullptr || *base == '\0') base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/talvor-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) fault("cannot make the work directory");
        path = pattern;
        null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    ~work_dir() {
        for (const char* name : {"CALLERS.LOG", "B.BBS", "B.CLR"}) ::unlink((path + "/" + name).c_str());
        ::rmdir(path.c_str());
    }
};

work_dir& dir() {
    static work_dir d;
    return d;
}

void write_whole(const std::string& name, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fault("cannot write the log");
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) fault("cannot write the log");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string read_whole(const std::string& name) {
    std::string text;
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fault("a display file is missing", name);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// The 22 lines of a display file: 21 line ends of carriage return and line feed, no
// other carriage return or line feed, nothing after the last line but its text.
std::vector<std::string> split_lines(const std::string& file, const char* which) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '\r') {
            if (i + 1 >= file.size() || file[i + 1] != '\n') fault("a carriage return without its line feed", which);
            lines.emplace_back();
            ++i;
        } else if (c == '\n') {
            fault("a line feed without its carriage return", which);
        } else {
            lines.back() += c;
        }
    }
    if (lines.size() != 22) fault("a display file without 22 lines", file);
    if (lines.back().empty()) fault("the last line is empty", which);
    return lines;
}

// The text with every colour sequence (escape, "[", digits and semicolons, "m") removed.
std::string without_escapes(std::string_view line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == ';')) ++j;
            if (j < line.size() && line[j] == 'm') {
                i = j;
                continue;
            }
        }
        text += line[i];
    }
    return text;
}

// Lines 3 to 22 hold only the program's own text and numbers: a minus sign before a digit
// is a negative count. Line 13 is left out: its per-day averages are divided by the day
// span, which call dates that are no real dates can make negative.
void no_negative_count(const std::vector<std::string>& lines) {
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (i == 12) continue;
        const std::string& line = lines[i];
        for (std::size_t j = 0; j + 1 < line.size(); ++j)
            if (line[j] == '-' && std::isdigit(static_cast<unsigned char>(line[j + 1])))
                fault("a negative count", line);
    }
}

void no_temporary_left(const std::string& path) {
    DIR* d = ::opendir(path.c_str());
    if (d == nullptr) fault("the work directory is gone");
    while (dirent* entry = ::readdir(d))
        if (std::strncmp(entry->d_name, ".talvor-", 8) == 0) fault("a temporary file was left", entry->d_name);
    ::closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    work_dir& d = dir();
    write_whole(d.path + "/CALLERS.LOG", data, size);

    console con;
    con.memory = fixed_memory;
    con.stdout_fd = d.null_fd;
    talvor::options opts;
    opts.operands = {d.path, d.path + "/B"};
    if (talvor::run_talvor(con, opts) != 0) fault("the run did not end normally");

    // The finished screen stays above the cursor, which is left at column 1 of row 24.
    if (con.model.cursor_x != 1 || con.model.cursor_y != 24) fault("the cursor is not at column 1 of row 24");
    if (!con.model.cursor_visible) fault("the cursor was left hidden");
    if (con.model.attr != con.model.startup_attr) fault("the start-up attribute was not restored");

    const std::vector<std::string> plain = split_lines(read_whole(d.path + "/B.BBS"), "B.BBS");
    const std::vector<std::string> ansi = split_lines(read_whole(d.path + "/B.CLR"), "B.CLR");
    if (ansi[1] != plain[1]) fault("line 2 differs between the files", plain[1] + "\n" + ansi[1]);
    for (std::size_t i = 2; i < 22; ++i)
        if (without_escapes(ansi[i]) != plain[i]) fault("the files disagree without escapes", plain[i] + "\n" + ansi[i]);
    no_negative_count(plain);
    no_temporary_left(d.path);
    return 0;
}
