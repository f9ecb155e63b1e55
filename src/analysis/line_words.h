// The words the report takes from a line: the speeds before " baud" and " bps", and the
// word after a phrase. Sixteen bytes a step where the processor has vectors, eight
// elsewhere; every read inside the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "system/processor.h"

#if TALVOR_X86_64
#include <emmintrin.h>
#elif TALVOR_ARM64
#include <arm_neon.h>
#endif

namespace talvor::line_words {

inline std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The positions p to p + size - 1 where a byte is c, as `width` bits each in a mask,
// the lowest position in the lowest bits: SSE2 on x86-64, NEON on 64-bit ARM, a word of
// eight bytes elsewhere.
#if TALVOR_X86_64
struct step {
    static constexpr std::size_t size = 16, width = 1;
    static std::uint64_t equal(const char* p, char c) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c))));
    }
};
#elif TALVOR_ARM64
struct step {
    static constexpr std::size_t size = 16, width = 4;
    static std::uint64_t equal(const char* p, char c) {
        const uint8x16_t same = vceqq_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(p)), vdupq_n_u8(static_cast<std::uint8_t>(c)));
        // Four bits for each byte, the top one kept: one bit a position.
        return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(same), 4)), 0) & 0x8888888888888888u;
    }
};
#else
struct step {
    static constexpr std::size_t size = 8, width = 8;
    // The high bit of each byte that is c, and of no other (no borrow runs from one byte
    // into the next).
    static std::uint64_t equal(const char* p, char c) {
        constexpr std::uint64_t ones = 0x0101010101010101u, low7 = ones * 0x7f;
        const std::uint64_t x = load8(p) ^ (ones * static_cast<unsigned char>(c));
        return ~(((x & low7) + low7) | x | low7);
    }
};
#endif

// Calls take(k) for each position k of the line, in order, where hits(p) marks it:
// hits(p) gives the positions p to p + step::size - 1 as step::equal does, reading from
// `before` bytes before p to `after` bytes past them, and matches no zero byte.
template <class Hits, class Take>
void each_hit(std::string_view line, std::size_t before, std::size_t after, Hits hits, Take take) {
    constexpr std::size_t size = step::size, width = step::width;
    const char* const text = line.data();
    const std::size_t n = line.size();
    if (n < before + 1 + after) return;
    auto take_all = [&](std::size_t at, std::uint64_t bits) {
        for (; bits != 0; bits &= bits - 1) take(at + static_cast<std::size_t>(__builtin_ctzll(bits)) / width);
    };
    if (n < before + size + after) {  // shorter than one step: a copy, the zeros after it match nothing
        char copy[3 * size] = {};
        std::memcpy(copy, text, n);
        take_all(before, hits(copy + before));
        return;
    }
    std::size_t at = before;
    for (; at + size + after <= n; at += size) take_all(at, hits(text + at));
    if (at + after < n) {  // the last step ends at the line's end, the positions already seen masked off
        const std::size_t back = n - size - after;
        take_all(back, hits(text + back) & (~std::uint64_t{0} << (width * (at - back))));
    }
}

// Whether the line begins with `phrase` (8 to 16 bytes): two words compared.
inline bool begins_with(std::string_view line, std::string_view phrase) {
    const std::size_t n = phrase.size();
    return line.size() >= n && load8(line.data()) == load8(phrase.data()) &&
           load8(line.data() + n - 8) == load8(phrase.data() + n - 8);
}

// Calls take(speed) for each number that stands between "at " and " baud" or " bps",
// from each "at " on: few lines have one, most lines with " baud" or " bps" have a
// number before it.
template <class Take>
void each_speed(std::string_view line, Take take) {
    const char* const text = line.data();
    const std::size_t n = line.size();
    auto hits = [](const char* p) { return step::equal(p, 'a') & step::equal(p + 1, 't') & step::equal(p + 2, ' '); };
    each_hit(line, 0, 2, hits, [&](std::size_t at) {
        const std::size_t from = at + 3;
        std::size_t end = from;
        while (end < n && static_cast<unsigned char>(text[end] - '0') < 10) ++end;
        const std::size_t rest = n - end;
        if (end > from && rest >= 4 && text[end] == ' ' && text[end + 1] == 'b' &&
            ((text[end + 2] == 'p' && text[end + 3] == 's') ||
             (rest >= 5 && text[end + 2] == 'a' && text[end + 3] == 'u' && text[end + 4] == 'd')))
            take(line.substr(from, end - from));
    });
}

// The first word after `phrase` (8 to 16 bytes) in the line, up to a blank or the line's
// end; false where the phrase is not followed by one. The phrase mostly begins the line.
inline bool word_after(std::string_view line, std::string_view phrase, std::string_view& word) {
    const std::size_t at = begins_with(line, phrase) ? 0 : line.find(phrase);
    if (at == std::string_view::npos) return false;
    const std::size_t from = at + phrase.size();
    const void* blank = std::memchr(line.data() + from, ' ', line.size() - from);
    const std::size_t end = blank == nullptr ? line.size() : static_cast<std::size_t>(static_cast<const char*>(blank) - line.data());
    word = line.substr(from, end - from);
    return !word.empty();
}

}  // namespace talvor::line_words
