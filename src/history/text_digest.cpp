/*
 * Digests bytes in rounds of 32 over four lanes, then folds the lanes and the length into 16
 * bytes. digest_add gives the same state however the bytes are split between calls, and digest_of
 * finishes a copy, so adding may go on afterwards. prefix_digest builds on both, digesting a
 * text's block digests once more. Stores keep these results, so changing a constant, a shift or
 * the order of steps would make their texts unrecognisable.
 */
#include "history/text_digest.h"

#include <bit>
#include <cstring>
#include <vector>

namespace talvor {

namespace {

constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL, prime2 = 0xC2B2AE3D27D4EB4FULL, prime3 = 0x165667B19E3779F9ULL,
                        prime4 = 0x85EBCA77C2B2AE63ULL;

// r must lie between 1 and 63, since 0 would shift by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int r) { return x << r | x >> (64 - r); }

std::uint64_t word_at(const unsigned char* p) {
    std::uint64_t w;
    // Copied because p may lie at any address, where reading a 64-bit word directly could be
    // misaligned.
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);  // little-endian everywhere
    return w;
}

void round32(std::array<std::uint64_t, 4>& lanes, const unsigned char* p) {
    // Lane 0 takes bytes 0 to 7 and lane 3 bytes 24 to 31. The lanes do not meet before digest_of.
    for (int k = 0; k < 4; ++k) lanes[k] = rotl(lanes[k] + word_at(p + 8 * k) * prime2, 31) * prime1;
}

// Each step can be undone, the multipliers being odd, so two different inputs cannot come out
// equal.
std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    h *= prime3;
    h ^= h >> 32;
    return h;
}

}  // namespace

// Between calls fewer than 32 bytes are pending. Adding 20 and then 50 leaves 20 waiting, fills
// them up with 12 for one round, runs another over the next 32 and keeps 6.
void digest_add(digest_state& state, const void* bytes, std::size_t size) {
    if (size == 0) return;  // an empty view may have no bytes at all
    auto p = static_cast<const unsigned char*>(bytes);
    state.length += size;
    if (state.pending_size > 0) {
        const std::size_t take = std::min(size, 32 - state.pending_size);
        std::memcpy(state.pending.data() + state.pending_size, p, take);
        state.pending_size += take;
        p += take;
        size -= take;
        if (state.pending_size < 32) return;
        round32(state.lanes, state.pending.data());
        state.pending_size = 0;
    }
    for (; size >= 32; p += 32, size -= 32) round32(state.lanes, p);
    if (size > 0) std::memcpy(state.pending.data(), p, size);
    state.pending_size = size;
}

text_digest digest_of(const digest_state& state) {
    std::array<std::uint64_t, 4> lanes = state.lanes;
    // The last bytes, a round padded with zeros and its length: "ab" and "ab\0" differ.
    std::array<unsigned char, 32> last{};
    // Only pending_size bytes are copied, as the buffer may still hold bytes of an earlier round
    // after them.
    std::memcpy(last.data(), state.pending.data(), state.pending_size);
    round32(lanes, last.data());
    const std::uint64_t n = state.length;
    std::uint64_t a = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18) + n * prime4;
    std::uint64_t b = lanes[0] * prime3 ^ rotl(lanes[1], 23) * prime1 ^ rotl(lanes[2], 41) ^ lanes[3] * prime2 ^ ~n;
    // a takes in b and then b takes in a, so both halves of the digest depend on both sums.
    a = mix(a ^ mix(b));
    b = mix(b + a * prime4);
    text_digest d{};
    for (int k = 0; k < 8; ++k) {
        // The low byte goes first whatever the machine's byte order, so a digest is the same
        // everywhere.
        d[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(a >> (8 * k));
        d[static_cast<std::size_t>(8 + k)] = static_cast<std::uint8_t>(b >> (8 * k));
    }
    return d;
}

text_digest digest_of(std::string_view bytes) {
    digest_state s;
    digest_add(s, bytes.data(), bytes.size());
    return digest_of(s);
}

// n must equal block_count * digest_block plus the size of `rest`; nothing here checks it.
text_digest prefix_digest(std::int64_t n, const text_digest* blocks, std::size_t block_count, std::string_view rest) {
    digest_state s;
    unsigned char length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<unsigned char>(static_cast<std::uint64_t>(n) >> (8 * k));
    digest_add(s, length, sizeof length);
    digest_add(s, blocks, block_count * sizeof(text_digest));
    digest_add(s, rest.data(), rest.size());
    return digest_of(s);
}

text_digest prefix_digest(std::string_view text) {
    std::vector<text_digest> blocks;
    std::size_t at = 0;
    // `at` never passes the size, so the subtraction cannot wrap. A text of 2621440 bytes gives
    // two blocks of 1048576 and a rest of 524288; one of exactly 1048576 gives one block and an
    // empty rest.
    for (; text.size() - at >= static_cast<std::size_t>(digest_block); at += digest_block)
        blocks.push_back(digest_of(text.substr(at, digest_block)));
    return prefix_digest(static_cast<std::int64_t>(text.size()), blocks.data(), blocks.size(), text.substr(at));
}

std::string digest_hex(const text_digest& digest) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        // The high half comes first and zeros are kept, so 0x0f gives "0f" and a digest is 32
        // characters long.
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

}  // namespace talvor
