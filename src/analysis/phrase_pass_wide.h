// The passes of the phrase finder where the processor has vectors of bytes: AVX2 on
// x86-64 (32 positions a round), NEON on 64-bit ARM (16 a round), over a line that may be
// read up to line_padding bytes past its end. Each looks up the nibbles of three
// consecutive bytes in the same tables, compares a stem as one masked compare of 32
// bytes, and finds the phrase that the stem's tail makes the same way for every family,
// without a branch on it. The same test of three bytes also runs once over a whole block
// of the log as it is marked (anchor_candidates_wide and _neon, 64 positions a word),
// after which a line of the block only verifies its own positions (find_marked_wide and
// _neon). In a header so that the read loop's classifier has the pass inlined where it
// uses it (phrase_dispatch.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "analysis/phrase_finder.h"
#include "analysis/phrase_tables.h"
#include "system/processor.h"

#if TALVOR_X86_64
#include <immintrin.h>
#define TALVOR_HAVE_AVX2_PATH 1
#elif TALVOR_ARM64
#include <arm_neon.h>
#define TALVOR_HAVE_NEON_PATH 1  // every 64-bit ARM processor has NEON: no choice at run time
#endif

namespace talvor::phrase_search {

#if TALVOR_HAVE_AVX2_PATH || TALVOR_HAVE_NEON_PATH

// The phrases of the stem of `e`, found at `start`: its own and the one its tail makes.
TALVOR_INLINE void add_stem_matches(line_bytes line, const wide_entry& e, int start, phrase_matches& m) {
    m.called_at = (e.called_at & (m.called_at < 0)) ? start : m.called_at;
    // The tail's window; where it would begin before the line, the bytes before are zeros.
    const int from = start + e.tail.tail.from;
    const int window_at = from < 0 ? 0 : from;
    const int missing = std::min(window_at - from, 7);  // all 8 missing (a stem at 0) leave one byte that matches nothing
    const std::uint64_t window = load8(line.text + window_at) << (8 * missing);
    const tail_entry& t = tail_for(e.tail, window);
    const std::uint64_t tail_here =
        -static_cast<std::uint64_t>((from + e.tail.tail.need <= line.size) & ((window & t.mask) == t.expect));
    m.low |= e.low_bit | (t.low_bit & tail_here);
    m.high |= e.high_bit | (t.high_bit & tail_here);
}

#endif

#if TALVOR_HAVE_AVX2_PATH

// The phrases that the anchor bytes at `at`, if they are an anchor's, begin or end.
__attribute__((target("avx2"))) TALVOR_INLINE void verify_padded(line_bytes line, int at, phrase_matches& m) {
    const unsigned char* text = line.text;
    const std::uint32_t here = load4(text + at) & 0xffffff;
    const wide_entry& e = wide_entries[hash_of(here, hash_multiplier)];
    const bool anchor_here = e.bytes == here;
    // Every "bps" is a candidate (the anchor of " bps"), the first one first.
    m.first_bps = (e.bps & anchor_here & (m.first_bps < 0)) ? at : m.first_bps;
    const int start = at - e.offset;
    if (!anchor_here || start < 0 || start + e.length > line.size) return;
    const __m256i stem = _mm256_load_si256(reinterpret_cast<const __m256i*>(e.stem));
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + start));
    if ((static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, stem))) | e.beyond) != ~0u) return;
    add_stem_matches(line, e, start, m);
}

__attribute__((target("avx2"))) TALVOR_INLINE __m256i wide_table(const std::uint8_t* t) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
}

__attribute__((target("avx2"))) TALVOR_INLINE std::uint32_t nonzero_bytes(__m256i v) {
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

// The pass over a line that may be read past its end (line_padding bytes): the three
// bytes of each position come from three loads one byte apart, 32 positions a round,
// and the positions where no anchor fits are masked off.
__attribute__((target("avx2"))) TALVOR_INLINE phrase_matches find_padded_wide(line_bytes line) {
    phrase_matches m;
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i low0 = wide_table(tables.low_nibble[0]), high0 = wide_table(tables.high_nibble[0]);
    const __m256i low1 = wide_table(tables.low_nibble[1]), high1 = wide_table(tables.high_nibble[1]);
    const __m256i low2 = wide_table(tables.low_nibble[2]), high2 = wide_table(tables.high_nibble[2]);
    auto bits = [nibble](__m256i v, __m256i low, __m256i high) __attribute__((target("avx2"))) {
        return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)),
                                _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
    };
    const int last = line.size - 3;  // the last position with room for an anchor
    for (int at = 0; at <= last; at += 32) {
        const unsigned char* p = line.text + at;
        const __m256i hits = _mm256_and_si256(
            _mm256_and_si256(bits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), low0, high0),
                             bits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1)), low1, high1)),
            bits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2)), low2, high2));
        // Only positions up to `last` (without a branch: the line length decides it).
        const std::uint32_t candidates_in_line = ~std::uint32_t{0} >> (31 - std::min(last - at, 31));
        std::uint32_t candidates = nonzero_bytes(hits) & candidates_in_line;
        for (; candidates != 0; candidates &= candidates - 1) verify_padded(line, at + __builtin_ctz(candidates), m);
    }
    return m;
}

// The nibble tables of the three bytes of an anchor, loaded once for a whole block.
struct anchor_nibbles {
    __m256i low0, high0, low1, high1, low2, high2;
};

__attribute__((target("avx2"))) TALVOR_INLINE anchor_nibbles load_anchor_nibbles() {
    return {wide_table(tables.low_nibble[0]), wide_table(tables.high_nibble[0]), wide_table(tables.low_nibble[1]),
            wide_table(tables.high_nibble[1]), wide_table(tables.low_nibble[2]), wide_table(tables.high_nibble[2])};
}

// The positions p to p + 63 where an anchor may start, a bit each (p + 65 is read): the
// test of find_padded_wide made once over a whole block of lines, whose lines then only
// verify their own positions (find_marked_wide).
__attribute__((target("avx2"))) TALVOR_INLINE std::uint64_t anchor_candidates_wide(const unsigned char* p,
                                                                                  const anchor_nibbles& t) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    auto bits = [nibble](__m256i v, __m256i low, __m256i high) __attribute__((target("avx2"))) {
        return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)),
                                _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
    };
    auto round = [&](const unsigned char* q) __attribute__((target("avx2"))) {
        return nonzero_bytes(_mm256_and_si256(
            _mm256_and_si256(bits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), t.low0, t.high0),
                             bits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1)), t.low1, t.high1)),
            bits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 2)), t.low2, t.high2)));
    };
    return std::uint64_t{round(p)} | std::uint64_t{round(p + 32)} << 32;
}

// The matches of a line whose candidate positions were found beforehand: bit i of
// marked[i / 64] for position i, none past the last position with room for an anchor.
__attribute__((target("avx2"))) TALVOR_INLINE phrase_matches find_marked_wide(line_bytes line,
                                                                             const std::uint64_t (&marked)[2]) {
    phrase_matches m;
    for (std::uint64_t c = marked[0]; c != 0; c &= c - 1) verify_padded(line, __builtin_ctzll(c), m);
    for (std::uint64_t c = marked[1]; c != 0; c &= c - 1) verify_padded(line, 64 + __builtin_ctzll(c), m);
    return m;
}

#endif

#if TALVOR_HAVE_NEON_PATH

// The phrases that the anchor bytes at `at`, if they are an anchor's, begin or end: the
// stem's 32 bytes compared at once, those past its length masked off.
TALVOR_INLINE void verify_padded_neon(line_bytes line, int at, phrase_matches& m) {
    const std::uint32_t here = load4(line.text + at) & 0xffffff;
    const wide_entry& e = wide_entries[hash_of(here, hash_multiplier)];
    const bool anchor_here = e.bytes == here;
    // Every "bps" is a candidate (the anchor of " bps"), the first one first.
    m.first_bps = (e.bps & anchor_here & (m.first_bps < 0)) ? at : m.first_bps;
    const int start = at - e.offset;
    if (!anchor_here || start < 0 || start + e.length > line.size) return;
    const unsigned char* p = line.text + start;
    static constexpr std::uint8_t places[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    const uint8x16_t length = vdupq_n_u8(static_cast<std::uint8_t>(e.length));
    const uint8x16_t first = vandq_u8(veorq_u8(vld1q_u8(p), vld1q_u8(e.stem)), vcltq_u8(vld1q_u8(places), length));
    const uint8x16_t second =
        vandq_u8(veorq_u8(vld1q_u8(p + 16), vld1q_u8(e.stem + 16)), vcltq_u8(vld1q_u8(places + 16), length));
    if (vmaxvq_u8(vorrq_u8(first, second)) != 0) return;
    add_stem_matches(line, e, start, m);
}

// The pass over a line that may be read past its end (line_padding bytes): the three
// bytes of each position come from three loads one byte apart, 16 positions a round,
// the nibbles looked up by table lookups of 16 entries; each position that may start an
// anchor sets a nibble of one 64-bit word, and those where no anchor fits are masked off.
TALVOR_INLINE phrase_matches find_padded_neon(line_bytes line) {
    phrase_matches m;
    const uint8x16_t nibble = vdupq_n_u8(0x0f);
    const uint8x16_t low0 = vld1q_u8(tables.low_nibble[0]), high0 = vld1q_u8(tables.high_nibble[0]);
    const uint8x16_t low1 = vld1q_u8(tables.low_nibble[1]), high1 = vld1q_u8(tables.high_nibble[1]);
    const uint8x16_t low2 = vld1q_u8(tables.low_nibble[2]), high2 = vld1q_u8(tables.high_nibble[2]);
    auto bits = [nibble](uint8x16_t v, uint8x16_t low, uint8x16_t high) {
        return vandq_u8(vqtbl1q_u8(low, vandq_u8(v, nibble)), vqtbl1q_u8(high, vshrq_n_u8(v, 4)));
    };
    constexpr std::uint64_t one_per_nibble = 0x8888888888888888u;
    const int last = line.size - 3;  // the last position with room for an anchor
    for (int at = 0; at <= last; at += 16) {
        const unsigned char* p = line.text + at;
        const uint8x16_t hits =
            vandq_u8(vandq_u8(bits(vld1q_u8(p), low0, high0), bits(vld1q_u8(p + 1), low1, high1)),
                     bits(vld1q_u8(p + 2), low2, high2));
        // 0xff for each byte with bucket bits, narrowed to four bits of 0xf each.
        const std::uint64_t nibbles =
            vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(vtstq_u8(hits, hits)), 4)), 0);
        // Only positions up to `last` (without a branch: the line length decides it).
        const std::uint64_t candidates_in_line = ~std::uint64_t{0} >> (60 - 4 * std::min(last - at, 15));
        std::uint64_t candidates = nibbles & candidates_in_line & one_per_nibble;
        for (; candidates != 0; candidates &= candidates - 1)
            verify_padded_neon(line, at + (__builtin_ctzll(candidates) >> 2), m);
    }
    return m;
}

// A bit for each 0xff byte of four compares of 16 bytes (64 bytes, the first in the
// lowest bit): each byte keeps the bit of its place in its group of eight, and three
// rounds of pairwise sums fold 64 bytes into 8.
TALVOR_INLINE std::uint64_t bits_of_bytes(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    const uint8x16_t place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, place), vandq_u8(b, place));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, place), vandq_u8(d, place));
    const uint8x16_t abcd = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
}

// The nibble tables of the three bytes of an anchor, loaded once for a whole block.
struct anchor_nibbles {
    uint8x16_t low0, high0, low1, high1, low2, high2;
};

TALVOR_INLINE anchor_nibbles load_anchor_nibbles() {
    return {vld1q_u8(tables.low_nibble[0]), vld1q_u8(tables.high_nibble[0]), vld1q_u8(tables.low_nibble[1]),
            vld1q_u8(tables.high_nibble[1]), vld1q_u8(tables.low_nibble[2]), vld1q_u8(tables.high_nibble[2])};
}

// The positions p to p + 63 where an anchor may start, a bit each (p + 65 is read): the
// test of find_padded_neon made once over a whole block of lines, 64 positions a round,
// whose lines then only verify their own positions (find_marked_neon).
TALVOR_INLINE std::uint64_t anchor_candidates_neon(const unsigned char* p, const anchor_nibbles& t) {
    const uint8x16_t nibble = vdupq_n_u8(0x0f);
    auto bits = [nibble](uint8x16_t v, uint8x16_t low, uint8x16_t high) {
        return vandq_u8(vqtbl1q_u8(low, vandq_u8(v, nibble)), vqtbl1q_u8(high, vshrq_n_u8(v, 4)));
    };
    auto round = [&](const unsigned char* q) {
        const uint8x16_t hits = vandq_u8(vandq_u8(bits(vld1q_u8(q), t.low0, t.high0), bits(vld1q_u8(q + 1), t.low1, t.high1)),
                                         bits(vld1q_u8(q + 2), t.low2, t.high2));
        return vtstq_u8(hits, hits);
    };
    return bits_of_bytes(round(p), round(p + 16), round(p + 32), round(p + 48));
}

// The matches of a line whose candidate positions were found beforehand: bit i of
// marked[i / 64] for position i, none past the last position with room for an anchor.
TALVOR_INLINE phrase_matches find_marked_neon(line_bytes line, const std::uint64_t (&marked)[2]) {
    phrase_matches m;
    for (std::uint64_t c = marked[0]; c != 0; c &= c - 1) verify_padded_neon(line, __builtin_ctzll(c), m);
    for (std::uint64_t c = marked[1]; c != 0; c &= c - 1) verify_padded_neon(line, 64 + __builtin_ctzll(c), m);
    return m;
}

#endif

}  // namespace talvor::phrase_search
