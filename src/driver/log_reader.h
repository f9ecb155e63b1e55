// Reads the caller log the way a DOS text-mode stream does: carriage returns dropped,
// Ctrl-Z ends the file, reads of at most 95 characters (the newline counts as one),
// the position after a read being the raw bytes consumed. Large block reads: from the
// file's own offset for the whole log, or at given offsets (pread) for a span of it, so
// that several readers can share one descriptor.
//
// Each block is looked at once as it arrives: where its line feeds are, where a
// carriage return stands that is not the one right before a line feed, and with a vector
// pass where the phrase finder's anchors may start (a bit per byte each), and whether a
// NUL or a Ctrl-Z stands anywhere in it. A piece that is a short line with at most that one carriage return, which is
// nearly every line of a log, is then handed out as a view into the block without
// looking at its bytes again; anything else is put together byte by byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "driver/gzip_source.h"

namespace talvor {

inline constexpr std::size_t max_piece = 95;
// Every piece can be read this many bytes past its end (what lies there means nothing).
inline constexpr std::size_t piece_padding = 32;

// Why a reader reads no more.
enum class reader_end : std::uint8_t {
    none,         // still reading
    span_end,     // the end of its span: the text goes on after it
    end_of_file,  // nothing more to read
    ctrl_z,       // a Ctrl-Z ends the text
    read_error,   // a read failed: the text ends there, and the run with it
};

// A span's end for a reader that reads to the end of the file.
inline constexpr std::int64_t to_end_of_file = -1;

struct log_reader {
    int fd = -1;
    std::string path;  // the file opened, or the one that could not be opened
    int error = 0;     // errno of a failed open, or of the read that failed
    bool waits_for_writer = false;  // a FIFO opened without waiting: the first read waits
    const char* why = nullptr;  // the reason of a failed open or read that no call gave
    std::string message_name;   // the log as the failure message names it
    bool owns_fd = true;             // close_log closes it
    bool positional = false;         // reads at block_offset + end (pread), not from the file offset
    std::int64_t span_end = to_end_of_file;  // positional reads stop at this offset
    std::size_t capacity = 0;        // bytes of the block
    reader_end ended = reader_end::none;
    std::unique_ptr<char[]> block;
    std::unique_ptr<std::uint64_t[]> line_feeds;  // bit i of word i / 64: block[i] is a line feed
    std::unique_ptr<std::uint64_t[]> stray_crs;   // ... block[i] is a carriage return not before a line feed
    // ... an anchor of the phrase finder may start at block[i] (piece_candidates), where
    // candidates_marked says the block's marking found them.
    std::unique_ptr<std::uint64_t[]> candidates;
    bool candidates_marked = false;
    std::size_t begin = 0;          // first unread byte in block
    std::size_t end = 0;            // end of the valid bytes in block
    std::size_t clear_until = static_cast<std::size_t>(-1);  // no stray carriage return in [begin, clear_until)
    std::int64_t block_offset = 0;  // file offset of block[0]
    bool exhausted = false;         // end of file, read error or Ctrl-Z reached: no more reads
    bool block_has_nul = false;     // a NUL byte stands somewhere in the block
    bool narrow_marking = false;    // mark blocks 16 bytes at a time even where 32 are possible
    char piece[max_piece + 1 + piece_padding] = {};  // a piece that had to be put together
    gzip_state gz;                  // a compressed log: its text comes inflated
    bool looked_for_gzip = false;   // whether the log is compressed is known
};

// Opens the log the first argument names: "-" is standard input (unless it is the
// terminal, where the keys come from); a directory holds CALLERS.LOG, or else the one
// file whose name is CALLERS.LOG in another letter case; anything else that exists is
// the log itself. False when the log cannot be opened for reading; `path` and `error`
// (or `why`) then say which file and why, `message_name` is the name the message shows.
bool open_log(log_reader& log, const std::string& name);

// Waits for a FIFO's writer (data, or its going) and makes its reads block; the first
// read does this by itself where waits_for_writer is set.
void wait_for_writer(log_reader& log);

// Prepares `log` to read the bytes of `fd` from offset `from` up to `to` (or to the end
// of the file), in blocks of `capacity` bytes (a multiple of 64). The descriptor stays
// the caller's; it may be shared by several readers at once. `from` must be the start of
// a line (the offset 0, or one right after a line feed) for the pieces to be those that
// reading the whole log delivers there.
void open_span(log_reader& log, int fd, std::int64_t from, std::int64_t to, std::size_t capacity);

// Reads on from `offset` of the open log (a regular file), as if everything before it had
// been read already.
void seek_log(log_reader& log, std::int64_t offset);

// The length of the open log in bytes, as it stands on disk.
std::int64_t log_length(const log_reader& log);

// Everything but the common case of read_piece.
bool read_piece_slowly(log_reader& log, std::string_view& piece);
// For a line without a line feed in the 64 bytes from `b` (at least 96 bytes are in the
// block): the piece's size and where the next read begins, if no stray carriage return
// stands in it.
std::pair<std::size_t, std::size_t> long_piece(const log_reader& log, std::size_t b);
// Moves clear_until past `until` when no stray carriage return stands before it.
bool clear_of_stray_crs(log_reader& log, std::size_t until);
std::string_view cut_at_nul(const char* text, std::size_t size);

// The next piece of text, with its newline (if it ended at one) removed and cut at its
// first NUL, with piece_padding readable bytes after it. The view stays valid until the
// next call. False at end of file, at a
// Ctrl-Z or after a read error.
inline bool read_piece(log_reader& log, std::string_view& piece) {
    const std::size_t b = log.begin;
    if (log.end - b > max_piece) [[likely]] {
        // The line feeds of the 64 bytes from b on, from the two words they lie in.
        const std::size_t word = b / 64, shift = b % 64;
        const std::uint64_t next = log.line_feeds[word + 1];
        const std::uint64_t feeds = log.line_feeds[word] >> shift | (shift != 0 ? next << (64 - shift) : 0);
        const char* text = log.block.get() + b;
        std::size_t size, after;
        if (feeds != 0) [[likely]] {  // a line of at most 63 characters: it ends here
            const auto raw = static_cast<std::size_t>(__builtin_ctzll(feeds));
            // The byte before the line feed, or the line feed itself for an empty line.
            size = raw - (text[raw - (raw != 0)] == '\r');
            after = b + raw + 1;
        } else {
            std::tie(size, after) = long_piece(log, b);
        }
        // Inside the piece, a carriage return can only be a stray one.
        if (b + size <= log.clear_until || clear_of_stray_crs(log, b + size)) {
            log.begin = after;
            piece = log.block_has_nul ? cut_at_nul(text, size) : std::string_view(text, size);
            return true;
        }
    }
    return read_piece_slowly(log, piece);
}

// Where the marking of the block found the positions at which the phrase finder's
// anchors may start (x86-64 with AVX2), and `piece` (the last one read_piece delivered)
// stands in the block: those of its positions, bit i of bits[i / 64] for position i,
// up to the last with room for an anchor (its size less 3). False otherwise: the finder
// looks for them itself.
inline bool piece_candidates(const log_reader& log, std::string_view piece, std::uint64_t (&bits)[2]) {
    const auto block = reinterpret_cast<std::uintptr_t>(log.block.get());
    const std::size_t b = reinterpret_cast<std::uintptr_t>(piece.data()) - block;
    if (!log.candidates_marked || b >= log.end) return false;
    const std::size_t word = b / 64, shift = b % 64;
    const std::uint64_t* marks = log.candidates.get();
    auto window = [&](std::size_t w) { return marks[w] >> shift | (shift != 0 ? marks[w + 1] << (64 - shift) : 0); };
    const std::size_t positions = piece.size() >= 3 ? piece.size() - 2 : 0;  // at most 93
    bits[0] = window(word) & (positions >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << positions) - 1);
    bits[1] = positions > 64 ? window(word + 1) & ((std::uint64_t{1} << (positions - 64)) - 1) : 0;
    return true;
}

// The last piece read ended at a line feed: the next one begins a line, where a chunk of
// the log may begin (log_chunks.h).
inline bool ends_at_line_feed(const log_reader& log) { return log.begin > 0 && log.block[log.begin - 1] == '\n'; }

// Raw bytes consumed by the reads so far (of a compressed log, the compressed bytes).
inline std::int64_t log_position(const log_reader& log) {
    if (log.gz) [[unlikely]] return gzip_raw_position(log.gz.get());
    return log.block_offset + static_cast<std::int64_t>(log.begin);
}

// Finds out whether the open log, a file that can be read at offsets, is compressed
// (it begins with the gzip magic bytes where it is to be read from); a log that cannot
// be is found out at its first read.
void look_for_gzip(log_reader& log);

// Makes a reader of open_span read the compressed log whose bytes it reads from `from`.
void read_compressed(log_reader& reader, std::int64_t from);

void close_log(log_reader& log);

}  // namespace talvor
