#include "analysis/phrase_finder.h"

#include "analysis/phrase_search.h"

namespace talvor {

namespace {

using namespace phrase_search;

#if TALVOR_HAVE_AVX2_PATH

// The wide pass tests the positions of a line in lanes: each lane is a piece of the
// line loaded whole (16 bytes for lines of 16 or more, 8 bytes for shorter ones), and
// the bucket bits of the bytes one and two further on come from shifting the lane's
// lookups, so that no load reaches past the line. A lane of w bytes gives w - 2
// positions: the shift brings zeros into its last two. Only this test runs with AVX2;
// the few candidates it finds are verified by the code both passes share.

struct wide_lanes {
    int at[4];               // where each lane starts in the line
    std::uint32_t hits[2];   // per pair of lanes, a bit per byte where some bucket has all three bytes
};


__attribute__((target("avx2"))) TALVOR_INLINE __m256i bucket_bits(__m256i low, __m256i high, int j) {
    return _mm256_and_si256(_mm256_shuffle_epi8(wide_table(tables.low_nibble[j]), low),
                            _mm256_shuffle_epi8(wide_table(tables.high_nibble[j]), high));
}

// The bucket bits of every anchor whose three bytes may start at each byte of `v`, its
// following bytes found in the same 128-bit lane (`shift` moves a lane's bytes down) or
// 64-bit lane.
template <typename Shift>
__attribute__((target("avx2"))) TALVOR_INLINE __m256i wide_hits(__m256i v, Shift shift) {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i low = _mm256_and_si256(v, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    return _mm256_and_si256(
        _mm256_and_si256(bucket_bits(low, high, 0), shift.template by<1>(bucket_bits(low, high, 1))),
        shift.template by<2>(bucket_bits(low, high, 2)));
}


struct shift_in_16 {
    template <int N>
    __attribute__((target("avx2"))) TALVOR_INLINE __m256i by(__m256i v) const { return _mm256_bsrli_epi128(v, N); }
};

struct shift_in_8 {
    template <int N>
    __attribute__((target("avx2"))) TALVOR_INLINE __m256i by(__m256i v) const { return _mm256_srli_epi64(v, 8 * N); }
};

__attribute__((target("avx2"))) TALVOR_INLINE __m256i two_lanes(const unsigned char* a, const unsigned char* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
}

// Four 16-byte lanes for the 56 positions from `first` on; a lane that would reach past
// the line starts 16 bytes before its end instead. False when none of them is a candidate.
__attribute__((target("avx2"))) bool wide_test_16(line_bytes line, int first, wide_lanes& lanes) {
    const int last_lane = line.size - 16;
    for (int k = 0; k < 4; ++k) lanes.at[k] = first + 14 * k < last_lane ? first + 14 * k : last_lane;
    const __m256i a = wide_hits(two_lanes(line.text + lanes.at[0], line.text + lanes.at[1]), shift_in_16{});
    const __m256i b = wide_hits(two_lanes(line.text + lanes.at[2], line.text + lanes.at[3]), shift_in_16{});
    const __m256i any = _mm256_or_si256(a, b);
    if (_mm256_testz_si256(any, any)) return false;
    lanes.hits[0] = nonzero_bytes(a);
    lanes.hits[1] = nonzero_bytes(b);
    return true;
}

// Four 8-byte lanes (6 positions each) for a line of 8 to 15 bytes; 0: no candidate.
__attribute__((target("avx2"))) std::uint32_t wide_test_8(line_bytes line, wide_lanes& lanes) {
    const int last_lane = line.size - 8;
    for (int k = 0; k < 4; ++k) lanes.at[k] = 6 * k < last_lane ? 6 * k : last_lane;
    const __m256i v = _mm256_set_epi64x(static_cast<long long>(load8(line.text + lanes.at[3])),
                                        static_cast<long long>(load8(line.text + lanes.at[2])),
                                        static_cast<long long>(load8(line.text + lanes.at[1])),
                                        static_cast<long long>(load8(line.text + lanes.at[0])));
    const __m256i hits = wide_hits(v, shift_in_8{});
    return _mm256_testz_si256(hits, hits) ? 0 : nonzero_bytes(hits);
}

__attribute__((target("avx2"))) phrase_matches padded_wide(line_bytes line) { return find_padded_wide(line); }

#endif

}  // namespace

phrase_matches find_phrases_padded(std::string_view line) {
    const line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())};
#if TALVOR_HAVE_AVX2_PATH
    if (wide_finder_available()) {
        if (bytes.size < shortest_phrase) return {};
        return padded_wide(bytes);
    }
#endif
    return find_phrases_portable(line);
}

phrase_matches find_phrases_portable(std::string_view line) {
    phrase_matches m;
    const line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())};
    if (bytes.size < shortest_phrase) return m;
    const unsigned char* text = bytes.text;
    for (int at = 0; at + 2 < bytes.size; ++at)
        if ((tables.byte[0][text[at]] & tables.byte[1][text[at + 1]] & tables.byte[2][text[at + 2]]) != 0)
            verify_candidate(bytes, at, m);
    return m;
}

bool wide_finder_available() {
#if TALVOR_HAVE_AVX2_PATH
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

phrase_matches find_phrases_wide(std::string_view line) {
#if TALVOR_HAVE_AVX2_PATH
    phrase_matches m;
    const line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())};
    if (bytes.size < shortest_phrase) return m;
    wide_lanes lanes;
    if (bytes.size < 16) {
        if (const std::uint32_t hits = wide_test_8(bytes, lanes); hits != 0) {
            std::uint64_t positions = 0;
            for (int k = 0; k < 4; ++k) positions |= lane_positions((hits >> (8 * k)) & 0xffu, lanes.at[k], 0);
            verify_positions(bytes, positions, 0, m);
        }
        return m;
    }
    const int last_lane = bytes.size - 16;
    for (int first = 0; first <= bytes.size - 3; first += 56) {
        if (!wide_test_16(bytes, first, lanes)) continue;
        // One bit per position from `base` on, so that positions that two lanes share
        // are verified once; those of the block before are left out.
        const int base = first < last_lane ? first : last_lane;
        std::uint64_t positions = 0;
        for (int k = 0; k < 4; ++k)
            positions |= lane_positions((lanes.hits[k / 2] >> (16 * (k % 2))) & 0xffffu, lanes.at[k], base);
        verify_positions(bytes, positions & (~std::uint64_t{0} << (first - base)), base, m);
    }
    return m;
#else
    return find_phrases_portable(line);
#endif
}

phrase_matches find_phrases(std::string_view line) {
    return wide_finder_available() ? find_phrases_wide(line) : find_phrases_portable(line);
}

}  // namespace talvor
