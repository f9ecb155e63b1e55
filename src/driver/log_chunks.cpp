#include "driver/log_chunks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/log_io.h"

namespace talvor {

namespace {

// The offset of the first line feed at or after `from` and before `length`, or -1.
std::int64_t next_line_feed(int fd, std::int64_t from, std::int64_t length) {
    char block[4096];
    while (from < length) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof block, length - from));
        const std::int64_t n = read_log_at(fd, block, want, from);
        if (n <= 0) return -1;
        if (const void* feed = std::memchr(block, '\n', static_cast<std::size_t>(n)))
            return from + (static_cast<const char*>(feed) - block);
        from += n;
    }
    return -1;
}

}  // namespace

std::vector<log_chunk> split_log(int fd, std::int64_t length, std::int64_t chunk_size, std::int64_t from,
                                 std::int64_t end_size, std::int64_t end_bytes) {
    auto size_at = [&](std::int64_t at) {
        const std::int64_t size = end_size > 0 && length - at <= end_bytes ? end_size : chunk_size;
        return size < 1 ? 1 : size;
    };
    std::vector<log_chunk> chunks;
    for (std::int64_t size = size_at(from); length - from > size; size = size_at(from)) {
        // The chunk's last byte is the first line feed from its size-th byte on.
        const std::int64_t feed = next_line_feed(fd, from + size - 1, length);
        if (feed < 0 || feed + 1 >= length) break;
        chunks.push_back({from, feed + 1});
        from = feed + 1;
    }
    chunks.push_back({from, to_end_of_file});
    return chunks;
}

}  // namespace talvor
