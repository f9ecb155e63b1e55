#include "driver/last_call.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/log_io.h"

namespace talvor {

namespace {

constexpr std::size_t copy_block = 256 * 1024;

// Copies what is left to read of the log into a temporary file in `where` and reads
// that instead.
bool copy_to_temporary(log_reader& log, const std::string& where, failure_reason& failure) {
    if (log.waits_for_writer) wait_for_writer(log);
    const int copy = temporary_file(where);
    if (copy < 0) {
        failure = {.action = "cannot create a temporary file in", .path = where, .error = errno};
        return false;
    }
    std::vector<char> block(copy_block);
    for (;;) {
        const std::int64_t n = read_log(log.fd, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) {
            failure = {.action = "cannot read", .path = log.path, .error = errno};
            close_log_file(copy);
            return false;
        }
        if (!write_log_copy(copy, block.data(), static_cast<std::size_t>(n))) {
            failure = {.action = "cannot write a temporary file in", .path = where, .error = errno};
            close_log_file(copy);
            return false;
        }
    }
    if (!seek_log_file(copy, 0)) {
        failure = {.action = "cannot read a temporary file in", .path = where, .error = errno};
        close_log_file(copy);
        return false;
    }
    if (log.owns_fd) close_log_file(log.fd);
    log.fd = copy;
    log.owns_fd = true;
    return true;
}

// The offset of the first Ctrl-Z in [from, end), which ends the text, or `end`; -1 when a
// read fails.
std::int64_t text_end(int fd, std::int64_t from, std::int64_t end) {
    std::vector<char> block(copy_block);
    while (from < end) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), end - from));
        const std::int64_t n = read_log_at(fd, block.data(), want, from);
        if (n < 0) return -1;
        if (n == 0) return from;  // the file got shorter
        if (const void* z = std::memchr(block.data(), 26, static_cast<std::size_t>(n)))
            return from + (static_cast<const char*>(z) - block.data());
        from += n;
    }
    return end;
}

// The first line's start at or after `at` (the offset right after a line feed), or -1.
std::int64_t line_start_from(int fd, std::int64_t at, std::int64_t end) {
    char block[4096];
    for (at -= 1; at < end;) {  // the line feed may be the byte before `at`
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof block, end - at));
        const std::int64_t n = read_log_at(fd, block, want, at);
        if (n <= 0) return -1;
        if (const void* feed = std::memchr(block, '\n', static_cast<std::size_t>(n)))
            return at + (static_cast<const char*>(feed) - block) + 1;
        at += n;
    }
    return -1;
}

// The last call beginning at or after `begin` (the start of a line, or of the text)
// whose first " called at " line gives a real date: its date. Reads up to the text's end.
struct calls_read {
    std::optional<day_number> last_dated;
    bool read_whole = true;
    int error = 0;
    std::string why;
};
calls_read last_dated_call(const log_reader& log, std::int64_t begin, bool compressed) {
    log_reader reader;
    open_span(reader, log.fd, begin, to_end_of_file, copy_block);
    if (compressed) read_compressed(reader, begin);
    calls_read found;
    bool in_call = false, dated = false;
    std::string_view line;
    while (read_piece(reader, line)) {
        if (begins_call(line)) {
            in_call = true;
            dated = false;
        }
        if (!in_call || dated) continue;
        if (const std::optional<std::string_view> date = call_date_text(line)) {
            dated = true;
            if (const std::optional<day_number> day = parse_day(*date)) found.last_dated = day;
        }
    }
    found.read_whole = reader.ended != reader_end::read_error;
    found.error = reader.error;
    found.why = reader.why != nullptr ? reader.why : "";  // a damaged compressed log
    close_log(reader);
    return found;
}

}  // namespace

bool find_last_call(log_reader& log, std::optional<day_number>& last_call, failure_reason& failure) {
    std::int64_t from = log_offset(log.fd);
    std::string copied_to;  // the temporary's directory, when the log was copied
    if (from < 0) {
        copied_to = temporary_directory();
        if (!copy_to_temporary(log, copied_to, failure)) return false;
        from = 0;
        look_for_gzip(log);  // a compressed log from a pipe is told by its copy
    }
    // Readers of their own at given offsets leave the log's own offset where it is. A
    // plain log is read from its end backwards, a stretch at a time growing fourfold,
    // until a stretch holds a dated call: the last such call of the text is the last of
    // that stretch. The text ends at its first Ctrl-Z.
    calls_read found;
    const std::int64_t length = regular_file_size(log.fd);
    const std::int64_t end = log.gz || length <= from ? -1 : text_end(log.fd, from, length);
    if (end < 0) {  // compressed, not a regular file, or a read failed: from the start
        found = last_dated_call(log, from, static_cast<bool>(log.gz));
    } else {
        for (std::int64_t stretch = std::int64_t{1} << 20;; stretch *= 4) {
            const std::int64_t begin = end - stretch <= from ? from : line_start_from(log.fd, end - stretch, end);
            if (begin < 0) continue;  // no line starts in the stretch: a longer one
            found = last_dated_call(log, begin, false);
            if (found.last_dated || !found.read_whole || begin == from) break;
        }
    }
    last_call = found.last_dated;
    if (!found.read_whole && (copied_to.empty() || !found.why.empty()))
        failure = {.action = "cannot read", .path = log.path, .error = found.error, .why = found.why};
    else if (!found.read_whole)
        failure = {.action = "cannot read a temporary file in", .path = copied_to, .error = found.error};
    return found.read_whole;
}

}  // namespace talvor
