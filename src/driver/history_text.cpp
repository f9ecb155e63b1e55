#include "driver/history_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/report_parts.h"
#include "driver/gzip_source.h"
#include "driver/log_chunks.h"
#include "driver/log_reader.h"
#include "driver/side_by_side.h"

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
    struct stat log {};
    if (::fstat(log_fd, &log) != 0) return std::strerror(errno);
    if (!S_ISREG(log.st_mode)) return "the history takes a log that is a file (not a pipe or a device)";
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
    const std::int64_t size = text.size = st.st_size;
    std::vector<char> buffer(64 * 1024);
    for (std::int64_t end = size; end > 0;) {
        const std::int64_t from = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(buffer.size()));
        if (!read_at(text.fd, buffer.data(), static_cast<std::size_t>(end - from), from, got))
            return std::strerror(errno);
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
    const auto whole = static_cast<std::size_t>(n / digest_block);
    if (text.blocks.size() < whole) {
        const std::size_t first = text.blocks.size();
        text.blocks.resize(whole);
        std::vector<char> failed(whole - first, 0);
        // Each thread digests every threads-th block, into its place.
        const auto workers =
            static_cast<std::size_t>(std::max(1, std::min<int>(text.threads, static_cast<int>(whole - first))));
        std::vector<std::function<void()>> jobs;
        for (std::size_t w = 0; w < workers; ++w)
            jobs.emplace_back([&, w] {
                std::vector<char> buffer(static_cast<std::size_t>(digest_block));
                for (std::size_t k = first + w; k < whole; k += workers) {
                    std::size_t got = 0;
                    if (!read_at(text.fd, buffer.data(), buffer.size(), static_cast<std::int64_t>(k) * digest_block,
                                 got) ||
                        got != buffer.size())
                        failed[k - first] = 1;
                    else
                        text.blocks[k] = digest_of(std::string_view(buffer.data(), got));
                }
            });
        if (jobs.size() == 1)
            jobs[0]();
        else
            run_side_by_side(jobs);
        for (const char f : failed)
            if (f != 0) {
                text.blocks.resize(first);
                return false;
            }
    }
    const std::int64_t at = static_cast<std::int64_t>(whole) * digest_block;
    std::string rest(static_cast<std::size_t>(n - at), '\0');
    std::size_t got = 0;
    if (!read_at(text.fd, rest.data(), rest.size(), at, got) || got != rest.size()) return false;
    digest = prefix_digest(n, text.blocks.data(), whole, rest);
    return true;
}

namespace {

// What one chunk of a span gave, counted on its own: the lines before its first call
// (which go on with the call before the chunk), the calls it saw whole, its last call,
// and the record's speed class at its end (none: no connect set one). The samples of the
// calls it settled before it knew a class wait, by day, for the class the chunks before
// it leave.
struct chunk_facts {
    history_facts facts;
    call_piece head, tail;
    bool has_call = false;
    speed_class end_class = speed_class::none;
    std::vector<std::pair<std::int64_t, rate_histogram>> unclassed;
    std::int64_t lines = 0;
    int error = 0;
};

void count_chunk(int fd, std::int64_t from, std::int64_t to, speed_class known, chunk_facts& out) {
    call_stats stats;
    stats.speed_class = known;
    auto part = std::make_unique<report_part>();
    log_reader reader;
    open_span(reader, fd, from, to, block);
    std::string_view line;
    while (read_piece(reader, line)) {
        const rules_acted acted = count_line(stats, line);
        if ((acted.low >> caller_rule & 1) != 0 && part->has_call && part->tail.open) {
            // The call before it is over: its facts are taken before the report's part
            // starts the next one (which would settle it into the part's own series).
            if (part->tail.rated) out.unclassed.emplace_back(fact_day(part->tail), part->tail.unclassed);
            settle_fact(out.facts, part->tail);
            part->tail.open = false;
        }
        report_line(*part, stats, line, acted);
        if (ends_at_line_feed(reader)) ++out.lines;
    }
    if (reader.ended == reader_end::read_error) out.error = reader.error != 0 ? reader.error : EIO;
    out.head = std::move(part->head);
    out.tail = std::move(part->tail);
    out.has_call = part->has_call;
    out.end_class = stats.speed_class;
}

}  // namespace

std::string count_span_facts(const history_text& text, std::int64_t from, std::int64_t to, int threads, span_facts& out,
                             std::int64_t least_chunk) {
    // Chunks of at least least_chunk bytes, one per thread, each beginning at a line.
    const std::int64_t span = to - from;
    const auto wanted =
        std::max<std::int64_t>(1, std::min<std::int64_t>(threads, span / std::max<std::int64_t>(1, least_chunk)));
    const std::vector<log_chunk> cuts = split_log(text.fd, to, std::max<std::int64_t>(1, span / wanted), from);
    std::vector<chunk_facts> chunks(cuts.size());
    std::vector<std::function<void()>> jobs;
    for (std::size_t k = 0; k < cuts.size(); ++k)
        jobs.emplace_back([&, k] {
            const std::int64_t end = cuts[k].to == to_end_of_file ? to : std::min(cuts[k].to, to);
            count_chunk(text.fd, cuts[k].from, end, k == 0 ? out.open.speed : speed_class::none, chunks[k]);
        });
    if (jobs.size() == 1)
        jobs[0]();
    else
        run_side_by_side(jobs);
    // In file order: each chunk's lines before its first call go on with the call open
    // before it, which its first call then ends.
    open_call& open = out.open;
    speed_class known = open.speed;
    for (chunk_facts& c : chunks) {
        if (c.error != 0) return std::strerror(c.error);
        if (known != speed_class::none)
            for (const auto& [day, samples] : c.unclassed) {
                const auto k = static_cast<std::size_t>(known) - 1;
                rate_histogram& rates = out.facts.days[day].rates;
                for (std::size_t b = 0; b < samples[k].size(); ++b) rates[k][b] += samples[k][b];
            }
        settle_call_class(c.head, known);
        settle_call_class(c.tail, known);
        continue_call(open.piece, std::move(c.head));
        if (c.has_call) {
            settle_fact(out.facts, open.piece);
            open.piece = std::move(c.tail);
            open.has_call = true;
        }
        merge_facts(out.facts, std::move(c.facts));
        if (c.end_class != speed_class::none) known = c.end_class;
        out.lines += c.lines;
    }
    open.speed = known;
    return {};
}

}  // namespace talvor
