// Reads the caller log the way a DOS text-mode stream does: carriage returns dropped,
// Ctrl-Z ends the file, reads of at most 95 characters (the newline counts as one),
// the position after a read being the raw bytes consumed. Large block reads.
//
// Each block is looked at once as it arrives: where its line feeds are, and where a
// carriage return stands that is not the one right before a line feed (a bit per byte
// each). A piece that is a short line with at most that one carriage return, which is
// nearly every line of a log, is then handed out as a view into the block without
// looking at its bytes again; anything else is put together byte by byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace talvor {

inline constexpr std::size_t max_piece = 95;
// Every piece can be read this many bytes past its end (what lies there means nothing).
inline constexpr std::size_t piece_padding = 32;

struct log_reader {
    int fd = -1;
    std::unique_ptr<char[]> block;
    std::unique_ptr<std::uint64_t[]> line_feeds;  // bit i of word i / 64: block[i] is a line feed
    std::unique_ptr<std::uint64_t[]> stray_crs;   // ... block[i] is a carriage return not before a line feed
    std::size_t begin = 0;          // first unread byte in block
    std::size_t end = 0;            // end of the valid bytes in block
    std::size_t clear_until = 0;    // no stray carriage return in [begin, clear_until)
    std::int64_t block_offset = 0;  // file offset of block[0]
    bool exhausted = false;         // end of file, read error or Ctrl-Z reached: no more reads
    bool block_has_nul = false;     // a NUL byte stands somewhere in the block
    bool narrow_marking = false;    // mark blocks 16 bytes at a time even where 32 are possible
    char piece[max_piece + 1 + piece_padding] = {};  // a piece that had to be put together
};

// Opens <directory>/CALLERS.LOG, or else the one file of that directory whose name is
// CALLERS.LOG in another letter case. False when neither can be opened for reading.
bool open_log(log_reader& log, const std::string& directory);

// The length of the open log in bytes, as it stands on disk.
std::int64_t log_length(const log_reader& log);

// Everything but the common case of read_piece.
bool read_piece_slowly(log_reader& log, std::string_view& piece);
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
        // The first line feed of the next 96 bytes (they lie in at most three words).
        std::size_t word = b / 64;
        std::uint64_t feeds = log.line_feeds[word] & (~std::uint64_t{0} << (b % 64));
        if (feeds == 0) feeds = log.line_feeds[++word];
        if (feeds == 0) feeds = log.line_feeds[++word];
        const std::size_t raw = feeds != 0 ? word * 64 + static_cast<std::size_t>(__builtin_ctzll(feeds)) - b
                                           : max_piece + 1;
        const char* text = log.block.get() + b;
        std::size_t size = max_piece;      // a piece of 95 characters, the line going on
        std::size_t next = b + max_piece;
        if (raw < max_piece || (raw == max_piece && text[raw - 1] == '\r')) {  // the line ends here
            size = raw > 0 && text[raw - 1] == '\r' ? raw - 1 : raw;
            next = b + raw + 1;
        }
        // Inside the piece, a carriage return can only be a stray one.
        if (b + size <= log.clear_until || clear_of_stray_crs(log, b + size)) {
            log.begin = next;
            piece = log.block_has_nul ? cut_at_nul(text, size) : std::string_view(text, size);
            return true;
        }
    }
    return read_piece_slowly(log, piece);
}

// Raw bytes consumed by the reads so far.
inline std::int64_t log_position(const log_reader& log) {
    return log.block_offset + static_cast<std::int64_t>(log.begin);
}

void close_log(log_reader& log);

}  // namespace talvor
