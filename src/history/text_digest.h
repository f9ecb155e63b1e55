// The digest a history knows a log's text by: 128 bits over the bytes, taken as they
// stream past. Not a cryptographic hash: it tells a log from an edited copy of it, not
// from a forgery made to collide with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvor {

using text_digest = std::array<std::uint8_t, 16>;

// The state over the bytes given so far: four lanes of 64 bits that take 32 bytes a
// round, and the bytes of a round not yet whole.
struct digest_state {
    std::array<std::uint64_t, 4> lanes{0x9E3779B185EBCA87ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                                       0x85EBCA77C2B2AE63ULL};
    std::array<unsigned char, 32> pending{};
    std::size_t pending_size = 0;
    std::uint64_t length = 0;
};

void digest_add(digest_state& state, const void* bytes, std::size_t size);
text_digest digest_of(const digest_state& state);  // the state is left as it was
text_digest digest_of(std::string_view bytes);

// The digest of a text's first n bytes as a store keeps it: its whole blocks of
// digest_block bytes digested each on its own (so that blocks can be digested at once
// and kept for a longer prefix of the same text), then n, the blocks' digests and the
// bytes after the last whole block digested together.
inline constexpr std::int64_t digest_block = 1 << 20;
text_digest prefix_digest(std::int64_t n, const text_digest* blocks, std::size_t block_count, std::string_view rest);
// The same of bytes held whole (tests, small texts).
text_digest prefix_digest(std::string_view text);

// As lowercase hexadecimal, for messages and tests.
std::string digest_hex(const text_digest& digest);

}  // namespace talvor
