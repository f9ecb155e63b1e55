// A log compressed with gzip, read through zlib: the compressed bytes come from the
// log's descriptor (at its offset, or at given offsets), the text goes into the reader's
// block. Files of several members (logs compressed one by one and joined) read on from
// one member into the next, as zcat reads them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace talvor {

struct gzip_source;
struct gzip_source_deleter {
    void operator()(gzip_source* source) const;
};
using gzip_state = std::unique_ptr<gzip_source, gzip_source_deleter>;

// Whether `bytes` begin as a gzip file does.
bool starts_like_gzip(const unsigned char* bytes, std::size_t size);

// A source whose compressed bytes begin with the `size` bytes `already` read, then go
// on at `raw_at` of the descriptor (read by pread when `positional`, else by read).
gzip_state start_gzip(const char* already, std::size_t size, std::int64_t raw_at, bool positional);

// Up to `room` bytes of text into `out`: how many, 0 at the end of the last member,
// or -1 with `error` (errno) or `why` (a damaged or cut-off file) set.
ssize_t read_gzip(gzip_source& source, int fd, char* out, std::size_t room, int& error, const char*& why);

// The compressed bytes taken in so far, counted from the start of the descriptor.
std::int64_t gzip_raw_position(const gzip_source* source);

}  // namespace talvor
