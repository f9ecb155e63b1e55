/*
 * Inflates a gzip log piece by piece into the caller's buffer. start_gzip primes the input block
 * with bytes already read, and each read_gzip call refills that block from the descriptor whenever
 * zlib has used it up. The z_stream and the end flags live on between calls, so a member may span
 * many reads.
 */
#include "driver/gzip_source.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "system/log_io.h"

namespace talvor {

struct gzip_source {
    z_stream z{};
    std::vector<unsigned char> input;
    std::int64_t raw_at = 0;      // where the next compressed bytes are read
    std::int64_t taken = 0;       // compressed bytes handed to zlib and used
    bool positional = false;
    bool raw_ended = false;       // the descriptor has no more bytes
    bool member_ended = false;    // the last member read to its end, none begun since
};

namespace {

constexpr std::size_t input_block = 64 * 1024;

// Call only when avail_in is 0: it overwrites the whole block. A read of 0 bytes sets raw_ended
// and still returns true.
bool fill_input(gzip_source& s, int fd, int& error) {
    char* to = reinterpret_cast<char*>(s.input.data());
    const std::int64_t n = s.positional ? read_log_at(fd, to, s.input.size(), s.raw_at)
                                        : read_log(fd, to, s.input.size());
    if (n < 0) {
        error = errno;
        return false;
    }
    if (n == 0) s.raw_ended = true;
    s.raw_at += n;
    s.z.next_in = s.input.data();
    s.z.avail_in = static_cast<uInt>(n);
    return true;
}

}  // namespace

void gzip_source_deleter::operator()(gzip_source* source) const {
    // Also reached when inflateInit2 failed; inflateEnd then finds no state and merely returns an
    // error.
    inflateEnd(&source->z);
    delete source;
}

bool starts_like_gzip(const unsigned char* bytes, std::size_t size) {
    return size >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

gzip_state start_gzip(const char* already, std::size_t size, std::int64_t raw_at, bool positional) {
    gzip_state s(new gzip_source);
    s->input.resize(std::max(input_block, size));
    if (size > 0) std::memcpy(s->input.data(), already, size);
    s->z.next_in = s->input.data();
    s->z.avail_in = static_cast<uInt>(size);
    s->raw_at = raw_at;
    // With the first 4096 bytes already read, raw_at is 4096 and taken starts at 0.
    s->taken = raw_at - static_cast<std::int64_t>(size);
    s->positional = positional;
    // 16 + the largest window: a gzip header and trailer around a deflate stream.
    if (inflateInit2(&s->z, 16 + MAX_WBITS) != Z_OK) s.reset();
    return s;
}

ssize_t read_gzip(gzip_source& s, int fd, char* out, std::size_t room, int& error, const char*& why) {
    s.z.next_out = reinterpret_cast<unsigned char*>(out);
    s.z.avail_out = static_cast<uInt>(room);
    // Loops until some text comes out, since a header can be used up without giving any and a
    // return of 0 means the end.
    while (s.z.avail_out == room) {
        if (s.z.avail_in == 0 && !s.raw_ended && !fill_input(s, fd, error)) return -1;
        if (s.z.avail_in == 0 && s.raw_ended) {
            if (s.member_ended) return 0;
            why = "the compressed log is cut short";
            return -1;
        }
        // The reset waits until more input is at hand, so that an end of file right after a member
        // counts as a clean end.
        if (s.member_ended) {  // more bytes after a member: the next member begins
            inflateReset(&s.z);
            s.member_ended = false;
        }
        const uInt before = s.z.avail_in;
        const int r = inflate(&s.z, Z_NO_FLUSH);
        s.taken += before - s.z.avail_in;
        if (r == Z_STREAM_END) {
            // Z_BUF_ERROR with no input left only asks for a refill, which the next round does.
            s.member_ended = true;
        } else if (r != Z_OK && !(r == Z_BUF_ERROR && s.z.avail_in == 0)) {
            why = r == Z_MEM_ERROR ? "out of memory while inflating the log" : "the compressed log is damaged";
            return -1;
        }
    }
    return static_cast<ssize_t>(room - s.z.avail_out);
}

std::int64_t gzip_raw_position(const gzip_source* source) { return source->taken; }

}  // namespace talvor
