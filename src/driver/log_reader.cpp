#include "driver/log_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "analysis/phrase_pass_wide.h"
#include "system/log_io.h"
#include "system/processor.h"

#if TALVOR_X86_64
#include <immintrin.h>
#elif TALVOR_ARM64
#include <arm_neon.h>
#endif

namespace talvor {

namespace {

constexpr std::size_t block_capacity = 256 * 1024;
constexpr char ctrl_z = 26;

// ---- The look at each block: line feeds and stray carriage returns, 64 bytes a word,
// and whether a NUL or a Ctrl-Z stands anywhere in it.

// Bits for 64 bytes: which are line feeds, which are carriage returns, which are NULs or
// Ctrl-Zs.
struct chunk_bits {
    std::uint64_t feeds;
    std::uint64_t returns;
    std::uint64_t rare;
};

#if TALVOR_X86_64
inline chunk_bits chunk_sse2(const char* p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i nul = _mm_setzero_si128(), z = _mm_set1_epi8(ctrl_z);
    chunk_bits bits{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto feeds = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        const auto returns = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        const auto rare =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, z))));
        bits.feeds |= std::uint64_t{feeds} << (16 * k);
        bits.returns |= std::uint64_t{returns} << (16 * k);
        bits.rare |= std::uint64_t{rare} << (16 * k);
    }
    return bits;
}

__attribute__((target("avx2"))) inline std::uint64_t equal_bytes(__m256i v, __m256i c) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, c)));
}

__attribute__((target("avx2"))) inline chunk_bits chunk_avx2(const char* p) {
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i nul = _mm256_setzero_si256(), z = _mm256_set1_epi8(ctrl_z);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    auto rare = [&](__m256i v) __attribute__((target("avx2"))) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, nul), _mm256_cmpeq_epi8(v, z)))));
    };
    return {equal_bytes(a, lf) | equal_bytes(b, lf) << 32, equal_bytes(a, cr) | equal_bytes(b, cr) << 32,
            rare(a) | rare(b) << 32};
}
#elif TALVOR_ARM64
inline chunk_bits chunk_neon(const char* p) {
    const uint8x16_t lf = vdupq_n_u8('\n');
    const uint8x16_t cr = vdupq_n_u8('\r');
    const uint8x16_t z = vdupq_n_u8(static_cast<std::uint8_t>(ctrl_z));
    const auto* u = reinterpret_cast<const std::uint8_t*>(p);
    const uint8x16_t a = vld1q_u8(u), b = vld1q_u8(u + 16), c = vld1q_u8(u + 32), d = vld1q_u8(u + 48);
    auto rare = [z](uint8x16_t v) { return vorrq_u8(vceqzq_u8(v), vceqq_u8(v, z)); };
    using phrase_search::bits_of_bytes;
    return {bits_of_bytes(vceqq_u8(a, lf), vceqq_u8(b, lf), vceqq_u8(c, lf), vceqq_u8(d, lf)),
            bits_of_bytes(vceqq_u8(a, cr), vceqq_u8(b, cr), vceqq_u8(c, cr), vceqq_u8(d, cr)),
            bits_of_bytes(rare(a), rare(b), rare(c), rare(d))};
}
#else
chunk_bits chunk_plain(const char* p) {
    chunk_bits bits{0, 0, 0};
    for (int i = 0; i < 64; ++i) {
        bits.feeds |= static_cast<std::uint64_t>(p[i] == '\n') << i;
        bits.returns |= static_cast<std::uint64_t>(p[i] == '\r') << i;
        bits.rare |= static_cast<std::uint64_t>(p[i] == '\0' || p[i] == ctrl_z) << i;
    }
    return bits;
}
#endif

// Marks the line feeds and the stray carriage returns (those not right before a line
// feed) of block[0..end). block[end] is 0, and the block has room for a whole chunk and
// one byte more past the end. True where a NUL or a Ctrl-Z stands in block[0..end).
template <chunk_bits (*chunk)(const char*)>
__attribute__((always_inline)) inline bool mark_block(log_reader& log) {
    const char* block = log.block.get();
    const std::size_t words = (log.end + 63) / 64;
    // Bits past the end mean nothing.
    const std::uint64_t valid = log.end % 64 != 0 ? ~std::uint64_t{0} >> (64 - log.end % 64) : ~std::uint64_t{0};
    std::uint64_t rare = 0;
    for (std::size_t w = 0; w < words; ++w) {
        const char* p = block + 64 * w;
        const chunk_bits bits = chunk(p);
        const std::uint64_t before_feed = bits.feeds >> 1 | static_cast<std::uint64_t>(p[64] == '\n') << 63;
        log.line_feeds[w] = bits.feeds;
        log.stray_crs[w] = bits.returns & ~before_feed;
        rare |= bits.rare & (w + 1 < words ? ~std::uint64_t{0} : valid);
    }
    if (words > 0) {
        log.line_feeds[words - 1] &= valid;
        log.stray_crs[words - 1] &= valid;
    }
    return rare != 0;
}

#if TALVOR_X86_64
bool mark_block_sse2(log_reader& log) {
    log.candidates_marked = false;
    return mark_block<chunk_sse2>(log);
}

// With the line ends, the positions where the phrase finder's anchors may start
// (phrase_pass_wide.h), 64 a word, while the block's bytes are at hand.
__attribute__((target("avx2"))) bool mark_block_avx2(log_reader& log) {
    const bool rare = mark_block<chunk_avx2>(log);
    const phrase_search::anchor_nibbles nibbles = phrase_search::load_anchor_nibbles();
    const auto* block = reinterpret_cast<const unsigned char*>(log.block.get());
    const std::size_t words = (log.end + 63) / 64;
    for (std::size_t w = 0; w < words; ++w) log.candidates[w] = phrase_search::anchor_candidates_wide(block + 64 * w, nibbles);
    log.candidates_marked = true;
    return rare;
}

bool mark_line_ends(log_reader& log) {
    if (processor_has_avx2() && !log.narrow_marking) return mark_block_avx2(log);
    return mark_block_sse2(log);
}
#elif TALVOR_ARM64
// With the line ends, the positions where the phrase finder's anchors may start
// (phrase_pass_wide.h), 64 a word, while the block's bytes are at hand.
bool mark_line_ends(log_reader& log) {
    const bool rare = mark_block<chunk_neon>(log);
    const phrase_search::anchor_nibbles nibbles = phrase_search::load_anchor_nibbles();
    const auto* block = reinterpret_cast<const unsigned char*>(log.block.get());
    const std::size_t words = (log.end + 63) / 64;
    for (std::size_t w = 0; w < words; ++w) log.candidates[w] = phrase_search::anchor_candidates_neon(block + 64 * w, nibbles);
    log.candidates_marked = true;
    return rare;
}
#else
bool mark_line_ends(log_reader& log) { return mark_block<chunk_plain>(log); }
#endif

// The first stray carriage return at or after `from`, or none_left.
constexpr std::size_t none_left = static_cast<std::size_t>(-1);

std::size_t next_stray_cr(const log_reader& log, std::size_t from) {
    if (from >= log.end) return none_left;
    const std::size_t words = (log.end + 63) / 64;
    std::size_t w = from / 64;
    std::uint64_t bits = log.stray_crs[w] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
        if (++w == words) return none_left;
        bits = log.stray_crs[w];
    }
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

// Keeps the unread bytes, reads more behind them and marks the block again. False when
// nothing more was added.
void allocate_block(log_reader& log, std::size_t capacity);

ssize_t read_once(const log_reader& log, char* to, std::size_t room, std::int64_t at) {
    return log.positional ? read_log_at(log.fd, to, room, at) : read_log(log.fd, to, room);
}

// The log's bytes as they are, unless its first bytes (of a pipe, say, which could not
// be looked at before) say it is compressed: then its text, inflated, from there on.
ssize_t read_raw(log_reader& log, char* to, std::size_t room, std::int64_t at) {
    ssize_t n = read_once(log, to, room, at);
    if (log.looked_for_gzip || n <= 0) return n;
    log.looked_for_gzip = true;
    while (n == 1 && room > 1) {  // one byte is too few to tell
        const ssize_t more = read_once(log, to + 1, room - 1, at + 1);
        if (more < 0) return more;
        if (more == 0) break;
        n += more;
    }
    if (!starts_like_gzip(reinterpret_cast<const unsigned char*>(to), static_cast<std::size_t>(n))) return n;
    log.gz = start_gzip(to, static_cast<std::size_t>(n), at + n, log.positional);
    if (!log.gz) {
        log.why = "out of memory while inflating the log";
        return -1;
    }
    return read_gzip(*log.gz, log.fd, to, room, log.error, log.why);
}

bool refill(log_reader& log) {
    if (log.exhausted) return false;
    if (!log.block) allocate_block(log, log.capacity);
    if (log.begin > 0) {
        std::memmove(log.block.get(), log.block.get() + log.begin, log.end - log.begin);
        log.block_offset += static_cast<std::int64_t>(log.begin);
        log.end -= log.begin;
        log.begin = 0;
    }
    std::size_t room = log.capacity - log.end;
    const std::int64_t at = log.block_offset + static_cast<std::int64_t>(log.end);
    if (log.positional && log.span_end != to_end_of_file)
        room = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(room), log.span_end - at));
    ssize_t n = 0;
    if (log.waits_for_writer) wait_for_writer(log);
    if (room == 0) {
        log.ended = reader_end::span_end;
    } else {
        n = log.gz ? read_gzip(*log.gz, log.fd, log.block.get() + log.end, room, log.error, log.why)
                   : read_raw(log, log.block.get() + log.end, room, at);
        if (n < 0 && log.why == nullptr) log.error = errno;
        if (n <= 0) log.ended = n == 0 ? reader_end::end_of_file : reader_end::read_error;
    }
    std::size_t size = 0;
    if (n <= 0) {  // the end of the span or the file, or a read error, which ends the scan the same way
        log.exhausted = true;
    } else {
        size = static_cast<std::size_t>(n);
        log.end += size;
    }
    log.block[log.end] = '\0';
    log.block_has_nul = false;
    if (mark_line_ends(log)) [[unlikely]] {  // a NUL or a Ctrl-Z: where?
        const char* fresh = log.block.get() + log.end - size;
        if (const void* z = std::memchr(fresh, ctrl_z, size)) {
            const auto kept = static_cast<std::size_t>(static_cast<const char*>(z) - fresh);
            log.end -= size - kept;
            size = kept;
            log.exhausted = true;  // the text ends at the Ctrl-Z, which is never consumed
            log.ended = reader_end::ctrl_z;
            log.block[log.end] = '\0';
            mark_line_ends(log);
        }
        log.block_has_nul = std::memchr(log.block.get(), '\0', log.end) != nullptr;
    }
    log.clear_until = next_stray_cr(log, 0);
    return size > 0;
}

void allocate_block(log_reader& log, std::size_t capacity) {
    // Room for the last chunk's look past the end and for reading past a piece; zeroed,
    // so that every byte looked at is set.
    static_assert(128 >= 64 + 1 && 128 >= piece_padding);
    log.capacity = capacity;
    log.block = std::make_unique<char[]>(capacity + 128);
    log.line_feeds = std::make_unique<std::uint64_t[]>(capacity / 64 + 4);
    log.stray_crs = std::make_unique<std::uint64_t[]>(capacity / 64 + 4);
#if TALVOR_X86_64 || TALVOR_ARM64
    log.candidates = std::make_unique<std::uint64_t[]>(capacity / 64 + 4);
#endif
    log.clear_until = none_left;
}

}  // namespace

// A FIFO's first read waits for a writer's data, or its going: the read end is then
// made blocking, like a FIFO opened the usual way.
void wait_for_writer(log_reader& log) {
    log.waits_for_writer = false;
    wait_for_data(log.fd);
}

bool open_log(log_reader& log, const std::string& name) {
    int fd;
    if (name == "-") {
        log.path = log.message_name = name;
        fd = open_standard_input_log();
        // The keyboard is read from a terminal on standard input: the log cannot be too.
        if (fd == -2) {
            log.why = "standard input is a terminal";
            return false;
        }
    } else if (is_file_not_directory(name)) {
        log.path = log.message_name = name;  // the log file itself
        fd = open_log_file(name);
    } else {
        log.path = log.message_name = name_in_directory(name, "CALLERS.LOG");
        fd = open_log_file(log.path);
        // A CALLERS.LOG that is a directory is one of the names in any case, and fails again.
        if (fd < 0 && (errno == ENOENT || errno == EISDIR)) fd = open_log_in_any_case(name, log.path);
    }
    if (fd < 0) {
        log.error = errno;
        return false;
    }
    // A device such as /dev/zero would be read for ever; a stream the user means is a
    // pipe, a FIFO or standard input.
    if (name != "-" && is_character_device(fd)) {
        close_log_file(fd);
        log.why = "a character device, which never ends (a log is a file, a pipe, a FIFO or -)";
        return false;
    }
    log.fd = fd;
    log.waits_for_writer = is_waiting_fifo(fd);
    log.capacity = block_capacity;  // the block is allocated by the first read
    look_for_gzip(log);
    return true;
}

void look_for_gzip(log_reader& log) {
    const std::int64_t at = log_offset(log.fd);
    if (at < 0) return;  // a pipe: its first read tells
    log.looked_for_gzip = true;
    unsigned char magic[2];
    const std::int64_t n = read_log_at(log.fd, reinterpret_cast<char*>(magic), sizeof magic, at);
    if (n == 2 && starts_like_gzip(magic, 2)) log.gz = start_gzip(nullptr, 0, at, false);
}

void read_compressed(log_reader& reader, std::int64_t from) {
    reader.gz = start_gzip(nullptr, 0, from, true);
    reader.looked_for_gzip = true;
    reader.block_offset = 0;  // offsets in the text, which starts there
}

void open_span(log_reader& log, int fd, std::int64_t from, std::int64_t to, std::size_t capacity) {
    if (log.capacity != capacity || !log.block) allocate_block(log, capacity);  // a reader used again keeps its block
    log.fd = fd;
    log.owns_fd = false;
    log.positional = true;
    log.span_end = to;
    log.ended = reader_end::none;
    log.begin = log.end = 0;
    log.clear_until = none_left;
    log.block_offset = from;
    log.exhausted = false;
    log.block_has_nul = false;
    log.gz.reset();  // read_compressed makes it a compressed log's reader
    log.looked_for_gzip = true;  // bytes from the middle of a log say nothing of it
}

void seek_log(log_reader& log, std::int64_t offset) {
    if (!log.positional && !seek_log_file(log.fd, offset)) {
        log.exhausted = true;  // the same as a read error
        log.ended = reader_end::read_error;
        log.error = errno;
        return;
    }
    log.block_offset = offset;
    log.begin = log.end = 0;
    log.clear_until = none_left;
    log.exhausted = false;
    log.ended = reader_end::none;
    log.block_has_nul = false;
}

std::int64_t log_length(const log_reader& log) {
    return log.fd < 0 ? 0 : regular_file_size(log.fd);
}

std::pair<std::size_t, std::size_t> long_piece(const log_reader& log, std::size_t b) {
    // The first line feed of the next 96 bytes (they lie in at most three words).
    std::size_t word = b / 64;
    std::uint64_t feeds = log.line_feeds[word] & (~std::uint64_t{0} << (b % 64));
    if (feeds == 0) feeds = log.line_feeds[++word];
    if (feeds == 0) feeds = log.line_feeds[++word];
    const std::size_t raw =
        feeds != 0 ? word * 64 + static_cast<std::size_t>(__builtin_ctzll(feeds)) - b : max_piece + 1;
    const char* text = log.block.get() + b;
    if (raw < max_piece || (raw == max_piece && text[raw - 1] == '\r'))  // the line ends here
        return {text[raw - 1] == '\r' ? raw - 1 : raw, b + raw + 1};
    return {max_piece, b + max_piece};  // a piece of 95 characters, the line going on
}

bool clear_of_stray_crs(log_reader& log, std::size_t until) {
    // clear_until is the next stray carriage return, unless a read has gone past it.
    if (log.clear_until >= log.begin) return false;
    log.clear_until = next_stray_cr(log, log.begin);
    return until <= log.clear_until;
}

std::string_view cut_at_nul(const char* text, std::size_t size) {
    if (const void* nul = std::memchr(text, '\0', size))
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    return {text, size};
}

bool read_piece_slowly(log_reader& log, std::string_view& text) {
    if (log.end - log.begin <= max_piece && refill(log) && log.end - log.begin > max_piece)
        return read_piece(log, text);

    // Byte by byte: carriage returns dropped, at most 95 characters with the newline
    // counted as one, the piece ending early at the end of the text.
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
    text = cut_at_nul(log.piece, size);
    return true;
}

void close_log(log_reader& log) {
    if (log.fd >= 0 && log.owns_fd) close_log_file(log.fd);
    log.fd = -1;
    log.block.reset();
    log.line_feeds.reset();
    log.stray_crs.reset();
    log.candidates.reset();
    log.candidates_marked = false;
    log.gz.reset();
}

}  // namespace talvor
