// Reads the caller log the way a DOS text-mode stream does: carriage returns dropped,
// Ctrl-Z ends the file, reads of at most 95 characters (the newline counts as one),
// the position after a read being the raw bytes consumed. Large block reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace talvor {

inline constexpr std::size_t max_piece = 95;

struct log_reader {
    int fd = -1;
    std::unique_ptr<char[]> block;
    std::size_t begin = 0;          // first unread byte in block
    std::size_t end = 0;            // end of the valid bytes in block
    std::int64_t block_offset = 0;  // file offset of block[0]
    bool exhausted = false;         // end of file, read error or Ctrl-Z reached: no more reads
    bool block_has_nul = false;     // a NUL byte stands somewhere in the block
    char piece[max_piece + 1];      // a piece that had to be put together
};

// Opens <directory>/CALLERS.LOG, or else the one file of that directory whose name is
// CALLERS.LOG in another letter case. False when neither can be opened for reading.
bool open_log(log_reader& log, const std::string& directory);

// The length of the open log in bytes, as it stands on disk.
std::int64_t log_length(const log_reader& log);

// The next piece of text, with its newline (if it ended at one) removed and cut at its
// first NUL. The view stays valid until the next call. False at end of file, at a
// Ctrl-Z or after a read error.
bool read_piece(log_reader& log, std::string_view& piece);

// Raw bytes consumed by the reads so far.
inline std::int64_t log_position(const log_reader& log) {
    return log.block_offset + static_cast<std::int64_t>(log.begin);
}

void close_log(log_reader& log);

}  // namespace talvor
