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

// Where the temporary copy of a log goes: $TMPDIR, or /tmp when it is unset or empty.
std::string temporary_directory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// An unnamed file of this user's only (0600) in `where`, gone when it is closed: made
// with O_TMPFILE and O_EXCL, so that it can never be given a name, or where the file
// system has no O_TMPFILE, by mkostemp (O_EXCL, so never a file or link that was there)
// and unlinked at once.
int temporary_file(const std::string& where) {
    int fd = ::open(where.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string pattern = where + "/.talvor-log-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.data());
    return fd;
}

// Copies what is left to read of the log into a temporary file in `where` and reads
// that instead.
bool copy_to_temporary(log_reader& log, const std::string& where, failure_reason& failure) {
    if (log.waits_for_writer) wait_for_writer(log);
    const int copy = temporary_file(where);
    if (copy < 0) {
        failure = {"cannot create a temporary file in", where, errno, {}};
        return false;
    }
    std::vector<char> block(copy_block);
    for (;;) {
        const ssize_t n = ::read(log.fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) break;
        if (n < 0) {
            failure = {"cannot read", log.path, errno, {}};
            ::close(copy);
            return false;
        }
        if (!write_all(copy, block.data(), static_cast<std::size_t>(n))) {
            failure = {"cannot write a temporary file in", where, errno, {}};
            ::close(copy);
            return false;
        }
    }
    if (::lseek(copy, 0, SEEK_SET) != 0) {
        failure = {"cannot read a temporary file in", where, errno, {}};
        ::close(copy);
        return false;
    }
    if (log.owns_fd) ::close(log.fd);
    log.fd = copy;
    log.owns_fd = true;
    return true;
}

}  // namespace

bool find_last_call(log_reader& log, std::optional<day_number>& last_call, failure_reason& failure) {
    off_t from = ::lseek(log.fd, 0, SEEK_CUR);
    std::string copied_to;  // the temporary's directory, when the log was copied
    if (from < 0) {
        copied_to = temporary_directory();
        if (!copy_to_temporary(log, copied_to, failure)) return false;
        from = 0;
        look_for_gzip(log);  // a compressed log from a pipe is told by its copy
    }
    // A reader of its own at given offsets leaves the log's own offset where it is.
    log_reader first;
    open_span(first, log.fd, from, to_end_of_file, copy_block);
    if (log.gz) read_compressed(first, from);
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
    const std::string why = first.why != nullptr ? first.why : "";  // a damaged compressed log
    if (!read_whole && (copied_to.empty() || !why.empty())) failure = {"cannot read", log.path, first.error, why};
    else if (!read_whole) failure = {"cannot read a temporary file in", copied_to, first.error, {}};
    close_log(first);
    return read_whole;
}

}  // namespace talvor
