// The log cut into chunks that can be read at once by several readers: each chunk begins
// right after a line feed (or at the start of the file), the one place where the pieces
// of the text start again whatever came before, so the pieces read from each chunk, one
// chunk after another, are the pieces of the whole log.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/log_reader.h"

namespace talvor {

struct log_chunk {
    std::int64_t from = 0;
    std::int64_t to = to_end_of_file;  // the last chunk reads on to the end of the file
    bool operator==(const log_chunk&) const = default;
};

// Chunks of at least `chunk_size` bytes (at least 1) over the first `length` bytes of
// `fd` from `from` (the start of a line) on: a chunk ends right after the first line feed
// from its chunk_size-th byte on, the last one at the end of the file, so that a log that
// grows while it is read is read to its end. Reads the bytes after each chunk's first
// chunk_size bytes with pread; where that fails, the chunks end there and the last one
// takes the rest. With `end_size`, the chunks that begin where at most `end_bytes` of the
// log are left are at least end_size bytes instead.
std::vector<log_chunk> split_log(int fd, std::int64_t length, std::int64_t chunk_size, std::int64_t from = 0,
                                 std::int64_t end_size = 0, std::int64_t end_bytes = 0);

}  // namespace talvor
