#include "driver/last_call.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/log_io.h"

namespace talvor {

namespace {

constexpr std::size_t copy_block = 256 * 1024;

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
        const std::int64_t n = read_log(log.fd, block.data(), block.size());
        if (n == 0) break;
        if (n < 0) {
            failure = {"cannot read", log.path, errno, {}};
            close_log_file(copy);
            return false;
        }
        if (!write_log_copy(copy, block.data(), static_cast<std::size_t>(n))) {
            failure = {"cannot write a temporary file in", where, errno, {}};
            close_log_file(copy);
            return false;
        }
    }
    if (!seek_log_file(copy, 0)) {
        failure = {"cannot read a temporary file in", where, errno, {}};
        close_log_file(copy);
        return false;
    }
    if (log.owns_fd) close_log_file(log.fd);
    log.fd = copy;
    log.owns_fd = true;
    return true;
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
