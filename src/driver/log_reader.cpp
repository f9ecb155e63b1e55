#include "driver/log_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace talvor {

namespace {

constexpr std::size_t block_capacity = 256 * 1024;
constexpr char ctrl_z = 26;

int open_read_only(const std::string& path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Logs copied from DOS media often carry a lower-case name.
int open_in_any_case(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return -1;
    std::vector<std::string> matches;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, "CALLERS.LOG") == 0) matches.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(matches.begin(), matches.end());
    for (const std::string& name : matches) {
        int fd = open_read_only(directory + "/" + name);
        if (fd >= 0) return fd;
    }
    return -1;
}

// Keeps the unread bytes, reads more behind them. False when nothing more was added.
bool refill(log_reader& log) {
    if (log.exhausted) return false;
    if (log.begin > 0) {
        std::memmove(log.block.get(), log.block.get() + log.begin, log.end - log.begin);
        log.block_offset += static_cast<std::int64_t>(log.begin);
        log.end -= log.begin;
        log.begin = 0;
        log.block_has_nul = log.block_has_nul &&
                            std::memchr(log.block.get(), '\0', log.end) != nullptr;
    }
    ssize_t n;
    do {
        n = ::read(log.fd, log.block.get() + log.end, block_capacity - log.end);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {  // end of file, or a read error, which ends the scan the same way
        log.exhausted = true;
        return false;
    }
    char* fresh = log.block.get() + log.end;
    std::size_t size = static_cast<std::size_t>(n);
    if (const void* z = std::memchr(fresh, ctrl_z, size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(z) - fresh);
        log.exhausted = true;  // the text ends at the Ctrl-Z, which is never consumed
    }
    if (!log.block_has_nul && std::memchr(fresh, '\0', size) != nullptr) log.block_has_nul = true;
    log.end += size;
    return size > 0;
}

std::string_view cut_at_nul(const log_reader& log, const char* text, std::size_t size) {
    if (log.block_has_nul) {
        if (const void* nul = std::memchr(text, '\0', size))
            size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    }
    return {text, size};
}

}  // namespace

bool open_log(log_reader& log, const std::string& directory) {
    int fd = open_read_only(directory + "/CALLERS.LOG");
    if (fd < 0 && errno == ENOENT) fd = open_in_any_case(directory);
    if (fd < 0) return false;
    log.fd = fd;
    log.block = std::make_unique<char[]>(block_capacity);
    return true;
}

std::int64_t log_length(const log_reader& log) {
    struct stat st {};
    if (log.fd < 0 || ::fstat(log.fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

bool read_piece(log_reader& log, std::string_view& text) {
    if (log.end - log.begin <= max_piece) refill(log);

    // The common case: a short line wholly in the block, at most one carriage return,
    // just before its newline.
    const char* p = log.block.get() + log.begin;
    std::size_t available = log.end - log.begin;
    if (const void* found = std::memchr(p, '\n', std::min(available, max_piece + 1))) {
        std::size_t newline = static_cast<std::size_t>(static_cast<const char*>(found) - p);
        std::size_t size = newline;
        if (size > 0 && p[size - 1] == '\r') --size;
        if (size < max_piece && std::memchr(p, '\r', size) == nullptr) {
            log.begin += newline + 1;
            text = cut_at_nul(log, p, size);
            return true;
        }
    }

    // Anything else, byte by byte: carriage returns dropped, at most 95 characters with
    // the newline counted as one, the piece ending early at the end of the text.
    std::size_t size = 0;
    bool newline = false;
    for (;;) {
        if (log.begin == log.end && !refill(log)) break;
        char c = log.block[log.begin++];
        if (c == '\r') continue;
        if (c == '\n') {
            newline = true;
            break;
        }
        log.piece[size++] = c;
        if (size == max_piece) break;
    }
    if (size == 0 && !newline) return false;
    std::size_t kept = size;
    if (const void* nul = std::memchr(log.piece, '\0', size))
        kept = static_cast<std::size_t>(static_cast<const char*>(nul) - log.piece);
    text = std::string_view(log.piece, kept);
    return true;
}

void close_log(log_reader& log) {
    if (log.fd >= 0) ::close(log.fd);
    log.fd = -1;
    log.block.reset();
}

}  // namespace talvor
