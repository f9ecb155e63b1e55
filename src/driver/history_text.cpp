#include "driver/history_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/report_parts.h"
#include "driver/gzip_source.h"
#include "driver/log_reader.h"

namespace talvor {

namespace {

bool read_at(int fd, char* into, std::size_t size, std::int64_t at, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, into + got, size - got, at + static_cast<std::int64_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool write_whole(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A file for the inflated text that no other name reaches: the temporary directory's.
int inflated_file() {
    const char* dir = std::getenv("TMPDIR");
    std::string where = dir != nullptr && *dir != '\0' ? dir : "/tmp";
#ifdef O_TMPFILE
    if (const int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) return fd;
#endif
    std::string name = where + "/talvor-text-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

constexpr std::size_t block = 1 << 20;

}  // namespace

std::string open_history_text(int log_fd, history_text& text) {
    text = history_text{};
    text.fd = log_fd;
    unsigned char magic[2] = {};
    std::size_t got = 0;
    if (!read_at(log_fd, reinterpret_cast<char*>(magic), 2, 0, got)) return std::strerror(errno);
    if (starts_like_gzip(magic, got)) {
        const int out = inflated_file();
        if (out < 0) return std::string("cannot make a file for its inflated text: ") + std::strerror(errno);
        text.fd = out;
        text.owned = true;
        text.compressed = true;
        gzip_state gz = start_gzip(nullptr, 0, 0, true);
        std::vector<char> buffer(block);
        for (;;) {
            int error = 0;
            const char* why = nullptr;
            const ssize_t n = read_gzip(*gz, log_fd, buffer.data(), buffer.size(), error, why);
            if (n < 0) return why != nullptr ? why : std::strerror(error);
            if (n == 0) break;
            if (!write_whole(out, buffer.data(), static_cast<std::size_t>(n)))
                return std::string("cannot keep its inflated text: ") + std::strerror(errno);
        }
    }
    // The last line end: the bytes after it are a line not yet whole.
    struct stat st {};  // not lseek: the scan reads the log's descriptor from its own offset
    if (::fstat(text.fd, &st) != 0) return std::strerror(errno);
    const std::int64_t size = st.st_size;
    std::vector<char> buffer(64 * 1024);
    for (std::int64_t end = size; end > 0;) {
        const std::int64_t from = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(buffer.size()));
        if (!read_at(text.fd, buffer.data(), static_cast<std::size_t>(end - from), from, got)) return std::strerror(errno);
        for (std::size_t k = got; k-- > 0;)
            if (buffer[k] == '\n') {
                text.length = from + static_cast<std::int64_t>(k) + 1;
                return {};
            }
        end = from;
    }
    return {};
}

void close_history_text(history_text& text) {
    if (text.owned && text.fd >= 0) ::close(text.fd);
    text.fd = -1;
    text.owned = false;
}

bool digest_of_first(history_text& text, std::int64_t n, text_digest& digest) {
    if (n < text.state_at) {
        text.state = digest_state{};
        text.state_at = 0;
    }
    std::vector<char> buffer(block);
    while (text.state_at < n) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(n - text.state_at, block));
        std::size_t got = 0;
        if (!read_at(text.fd, buffer.data(), want, text.state_at, got) || got != want) return false;
        digest_add(text.state, buffer.data(), got);
        text.state_at += static_cast<std::int64_t>(got);
    }
    digest = digest_of(text.state);
    return true;
}

namespace {

// The call that was open goes on: the lines of the span count for it first.
void go_on_with(report_part& part, call_stats& stats, open_call&& open) {
    stats.speed_class = open.speed;
    part.has_call = open.has_call;
    (open.has_call ? part.tail : part.head) = std::move(open.piece);
}

}  // namespace

std::string count_span_facts(const history_text& text, std::int64_t from, std::int64_t to, span_facts& out) {
    call_stats stats;
    auto part = std::make_unique<report_part>();
    go_on_with(*part, stats, std::move(out.open));
    log_reader reader;
    open_span(reader, text.fd, from, to, block);
    std::string_view line;
    while (read_piece(reader, line)) {
        const rules_acted acted = count_line(stats, line);
        if ((acted.low >> caller_rule & 1) != 0) {
            // The call before it is over: its facts are taken before the report's part
            // starts the next one (which would settle it into the part's own series).
            call_piece& over = part->has_call ? part->tail : part->head;
            settle_fact(out.facts, over);
            over.open = false;
        }
        report_line(*part, stats, line, acted);
        if (ends_at_line_feed(reader)) ++out.lines;
    }
    if (reader.ended == reader_end::read_error) return std::strerror(reader.error);
    out.open = open_call{part->has_call, stats.speed_class, std::move(part->has_call ? part->tail : part->head)};
    return {};
}

}  // namespace talvor
