#include "driver/last_call.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/write_all.h"

namespace talvor {

namespace {

constexpr std::size_t copy_block = 256 * 1024;

// An unnamed file in $TMPDIR (or /tmp), gone when it is closed.
int temporary_file() {
    const char* dir = std::getenv("TMPDIR");
    const std::string where = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = where + "/.talvor-log-XXXXXX";  // no O_TMPFILE on this file system
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.data());
    return fd;
}

// Copies what is left to read of the log into a temporary file and reads that instead.
bool copy_to_temporary(log_reader& log) {
    if (log.waits_for_writer) wait_for_writer(log);
    const int copy = temporary_file();
    if (copy < 0) return false;
    std::vector<char> block(copy_block);
    for (;;) {
        const ssize_t n = ::read(log.fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0 || !write_all(copy, block.data(), static_cast<std::size_t>(n))) {
            const int error = errno;
            ::close(copy);
            errno = error;
            return false;
        }
    }
    if (::lseek(copy, 0, SEEK_SET) != 0) {
        const int error = errno;
        ::close(copy);
        errno = error;
        return false;
    }
    if (log.owns_fd) ::close(log.fd);
    log.fd = copy;
    log.owns_fd = true;
    return true;
}

}  // namespace

bool find_last_call(log_reader& log, std::optional<day_number>& last_call) {
    off_t from = ::lseek(log.fd, 0, SEEK_CUR);
    if (from < 0) {
        if (!copy_to_temporary(log)) return false;
        from = 0;
    }
    // A reader of its own at given offsets leaves the log's own offset where it is.
    log_reader first;
    open_span(first, log.fd, from, to_end_of_file, copy_block);
    last_call.reset();
    bool in_call = false, dated = false;
    std::string_view line;
    while (read_piece(first, line)) {
        if (begins_call(line)) {
            in_call = true;
            dated = false;
        }
        if (!in_call || dated) continue;
        if (const std::optional<std::string_view> date = call_date_text(line)) {
            dated = true;
            if (const std::optional<day_number> day = parse_day(*date)) last_call = day;
        }
    }
    const bool read_whole = first.ended != reader_end::read_error;
    errno = first.error;
    close_log(first);
    return read_whole;
}

}  // namespace talvor
