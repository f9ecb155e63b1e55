// The inside of the phrase finder (phrase_finder.h): the families of phrases, their
// anchors and the tables built from them, the verification of a candidate position, and
// the pass over a line that may be read past its end. In a header so that the read
// loop's classifier can have the pass and the verification inlined where it uses them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analysis/phrase_finder.h"
#include "analysis/phrase_rules.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TALVOR_HAVE_AVX2_PATH 1
#endif

namespace talvor::phrase_search {

// What decides the phrase once a family's stem has been found.
enum class family_kind : std::uint8_t {
    stem,         // the stem is the phrase
    door_letter,  // the stem is a phrase; " " and a door letter after it make another
    node_digit,   // a digit 1 to 8 after the stem makes the phrase
    baud,         // "at <speed>" before the stem makes the phrase
    bps,
};

struct phrase_family {
    std::string_view stem;
    int rule;  // the stem's own rule, or -1
    family_kind kind;
};

constexpr std::array<phrase_family, 27> families = {{
    {"CALLER #", 0, family_kind::stem},
    {" called at ", 1, family_kind::stem},
    {"LOCAL LOG ON", 2, family_kind::stem},
    {" baud", -1, family_kind::baud},
    {" bps", -1, family_kind::bps},
    {"using Node ", -1, family_kind::node_digit},
    {"Executed Door", executed_door_rule, family_kind::door_letter},
    {"Message deleted", 31, family_kind::stem},
    {"External file transfer", 32, family_kind::stem},
    {"Downloaded", 33, family_kind::stem},
    {"Error Correction Connection", 34, family_kind::stem},
    {"ANSI Color Graphics Selected", 35, family_kind::stem},
    {"Incorrect password", 36, family_kind::stem},
    {"msg entered", 38, family_kind::stem},
    {"Bulletin No.", 39, family_kind::stem},
    {"Uploaded", 40, family_kind::stem},
    {"Improper return from door", 41, family_kind::stem},
    {"Requested CHAT", 42, family_kind::stem},
    {"NEW USER ADDED", 43, family_kind::stem},
    {"Comment left for Sysop", 44, family_kind::stem},
    {"Changed phone number", 45, family_kind::stem},
    {"Changed password", 46, family_kind::stem},
    {"Entered node chat", 47, family_kind::stem},
    {"No activity log off", 48, family_kind::stem},
    {"LAKOTA used", 49, family_kind::stem},
    {"began SFMail", 50, family_kind::stem},
    {"Opened DOOR JetMail", 51, family_kind::stem},
}};

constexpr int bps_family = 4;
static_assert(families[bps_family].stem == " bps");

// Three bytes of a family's stem, `offset` bytes into it, tested in `bucket`. No two
// families share the three bytes, so the bytes at a candidate name at most one family.
struct anchor {
    std::string_view text;
    int offset;
    int family;
    int bucket;
};

constexpr int bucket_count = 8;

// Chosen for few candidates on caller logs, on English text and on lines crowded with
// near misses; any choice finds the same phrases.
constexpr std::array<anchor, 27> anchors = {{
    {"Doo", 9, 6, 0},    // Executed Door
    {"del", 8, 7, 0},    // Message deleted
    {"doo", 21, 16, 0},  // Improper return from door
    {"ail", 9, 25, 0},   // began SFMail
    {"ror", 2, 10, 1},   // Error Correction Connection
    {"No.", 9, 14, 1},   // Bulletin No.
    {"OOR", 8, 26, 1},   // Opened DOOR JetMail
    {"bau", 1, 3, 2},    // " baud"
    {"g e", 2, 13, 2},   // msg entered
    {"g o", 14, 23, 2},  // No activity log off
    {"R #", 5, 0, 3},    // CALLER #
    {"bps", 1, 4, 3},    // " bps"
    {"ber", 17, 20, 3},  // Changed phone number
    {"nsf", 17, 8, 4},   // External file transfer
    {"HAT", 11, 17, 4},  // Requested CHAT
    {"DED", 11, 18, 4},  // NEW USER ADDED
    {"ord", 13, 21, 4},  // Changed password
    {"led", 4, 1, 5},    // " called at "
    {"AKO", 1, 24, 5},   // LAKOTA used
    {"Nod", 6, 5, 6},    // using Node
    {"nlo", 3, 9, 6},    // Downloaded
    {"nco", 1, 12, 6},   // Incorrect password
    {"plo", 1, 15, 6},   // Uploaded
    {"nod", 8, 22, 6},   // Entered node chat
    {" ON", 9, 2, 7},    // LOCAL LOG ON
    {"ics", 16, 11, 7},  // ANSI Color Graphics Selected
    {" Sy", 16, 19, 7},  // Comment left for Sysop
}};

// The speeds of the connect phrases as they are written, in the order of connect_speeds.
constexpr std::array<std::string_view, 10> speed_texts = {"300",   "1200",  "2400",  "4800",  "9600",
                                                          "12000", "14400", "16800", "19200", "38400"};

// ---- Checks that the families and anchors describe exactly the 76 rules.

constexpr bool anchors_lie_in_their_stems() {
    for (const anchor& a : anchors) {
        const std::string_view stem = families[static_cast<std::size_t>(a.family)].stem;
        if (a.text.size() != 3 || a.offset < 0 || a.offset + 3 > static_cast<int>(stem.size()) ||
            stem.substr(static_cast<std::size_t>(a.offset), 3) != a.text || a.bucket < 0 ||
            a.bucket >= bucket_count)
            return false;
    }
    return true;
}
static_assert(anchors_lie_in_their_stems());

constexpr bool every_family_has_an_anchor() {
    for (std::size_t f = 0; f < families.size(); ++f) {
        bool found = false;
        for (const anchor& a : anchors) found = found || a.family == static_cast<int>(f);
        if (!found) return false;
    }
    return true;
}
static_assert(every_family_has_an_anchor());

constexpr bool anchor_bytes_are_unique() {
    for (std::size_t i = 0; i < anchors.size(); ++i)
        for (std::size_t j = i + 1; j < anchors.size(); ++j)
            if (anchors[i].text == anchors[j].text) return false;
    return true;
}
static_assert(anchor_bytes_are_unique());

constexpr bool rules_come_from_families() {
    std::array<int, phrase_count> made{};
    for (const phrase_family& f : families) {
        if (f.rule >= 0) {
            if (phrase_rules[static_cast<std::size_t>(f.rule)].phrase != f.stem) return false;
            ++made[static_cast<std::size_t>(f.rule)];
        }
        for (std::size_t k = 0; k < speed_texts.size(); ++k) {
            const int first = f.kind == family_kind::baud ? first_baud_rule
                              : f.kind == family_kind::bps ? first_bps_rule
                                                           : -1;
            if (first < 0) break;
            const std::string_view p = phrase_rules[static_cast<std::size_t>(first) + k].phrase;
            if (p.size() != 3 + speed_texts[k].size() + f.stem.size() || p.substr(0, 3) != "at " ||
                p.substr(3, speed_texts[k].size()) != speed_texts[k] ||
                p.substr(3 + speed_texts[k].size()) != f.stem)
                return false;
            ++made[static_cast<std::size_t>(first) + k];
        }
        if (f.kind == family_kind::node_digit) {
            for (int d = 0; d < node_count; ++d) {
                const std::string_view p = phrase_rules[static_cast<std::size_t>(first_node_rule + d)].phrase;
                if (p.size() != f.stem.size() + 1 || p.substr(0, f.stem.size()) != f.stem ||
                    p.back() != '1' + d)
                    return false;
                ++made[static_cast<std::size_t>(first_node_rule + d)];
            }
        }
        if (f.kind == family_kind::door_letter) {
            for (std::size_t k = 0; k < door_letters.size(); ++k) {
                const std::string_view p = phrase_rules[first_door_rule + k].phrase;
                if (p.size() != f.stem.size() + 2 || p.substr(0, f.stem.size()) != f.stem ||
                    p[f.stem.size()] != ' ' || p.back() != door_letters[k])
                    return false;
                ++made[first_door_rule + k];
            }
        }
    }
    for (int n : made)
        if (n != 1) return false;
    return true;
}
static_assert(rules_come_from_families());

// ---- Tables built from the anchors.

constexpr std::size_t max_stem = 32;

// What a candidate whose three bytes are an anchor's needs: where the stem starts, the
// stem in four words (8 bytes each, or 4 for a stem shorter than 8; the last ones
// overlapping so that none reaches past the stem), and the bits of the stem's own rule.
struct anchor_entry {
    std::uint32_t bytes = 0;  // the three bytes, the first in the lowest; 0: no anchor
    int offset = 0;
    int length = 0;
    int family = 0;
    family_kind kind = family_kind::stem;
    std::uint64_t low_bit = 0;
    std::uint64_t high_bit = 0;
    std::array<int, 4> word_at{};
    std::array<std::uint64_t, 4> word{};
};

// The anchors by a perfect hash of their three bytes.
constexpr int hash_bits = 7;
constexpr std::uint32_t hash_of(std::uint32_t bytes, std::uint32_t multiplier) {
    return (bytes * multiplier) >> (32 - hash_bits);
}

constexpr std::uint32_t bytes_of(std::string_view three) {
    std::uint32_t b = 0;
    for (std::size_t j = 0; j < 3; ++j) b |= std::uint32_t{static_cast<unsigned char>(three[j])} << (8 * j);
    return b;
}

constexpr std::uint32_t find_multiplier() {
    for (std::uint32_t m = 0x9E3779B1u;; m += 2) {
        bool taken[1 << hash_bits] = {};
        bool clash = false;
        for (const anchor& a : anchors) {
            const std::uint32_t h = hash_of(bytes_of(a.text), m);
            clash = clash || taken[h];
            taken[h] = true;
        }
        if (!clash) return m;
    }
}

constexpr std::uint32_t hash_multiplier = find_multiplier();

struct finder_tables {
    // Bucket bits of the anchors whose byte j has the given low or high nibble, the
    // 16 entries twice over (one copy per 128-bit lane).
    alignas(32) std::uint8_t low_nibble[3][32] = {};
    alignas(32) std::uint8_t high_nibble[3][32] = {};
    // Bucket bits of the anchors whose byte j is the given byte.
    std::uint8_t byte[3][256] = {};
    std::array<anchor_entry, 1 << hash_bits> entries{};
    std::int8_t door_index[256] = {};
};

constexpr std::uint64_t little_endian(std::string_view bytes) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) w |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return w;
}

constexpr anchor_entry make_entry(const anchor& a) {
    const phrase_family& f = families[static_cast<std::size_t>(a.family)];
    anchor_entry e;
    e.bytes = bytes_of(a.text);
    e.offset = a.offset;
    e.length = static_cast<int>(f.stem.size());
    e.family = a.family;
    e.kind = f.kind;
    if (f.rule >= 0) (f.rule < 64 ? e.low_bit : e.high_bit) = std::uint64_t{1} << (f.rule % 64);
    const int width = e.length >= 8 ? 8 : 4;
    for (std::size_t k = 0; k < 4; ++k) {
        const int at = width * static_cast<int>(k) < e.length - width ? width * static_cast<int>(k) : e.length - width;
        e.word_at[k] = at;
        e.word[k] = little_endian(f.stem.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width)));
    }
    return e;
}

constexpr finder_tables make_tables() {
    finder_tables t;
    for (const anchor& a : anchors) {
        const auto bit = static_cast<std::uint8_t>(1u << a.bucket);
        for (int j = 0; j < 3; ++j) {
            const auto c = static_cast<unsigned char>(a.text[static_cast<std::size_t>(j)]);
            t.low_nibble[j][c & 15] |= bit;
            t.low_nibble[j][16 + (c & 15)] |= bit;
            t.high_nibble[j][c >> 4] |= bit;
            t.high_nibble[j][16 + (c >> 4)] |= bit;
            t.byte[j][c] |= bit;
        }
        t.entries[hash_of(bytes_of(a.text), hash_multiplier)] = make_entry(a);
    }
    for (int c = 0; c < 256; ++c) t.door_index[c] = -1;
    for (std::size_t k = 0; k < door_letters.size(); ++k)
        t.door_index[static_cast<unsigned char>(door_letters[k])] = static_cast<std::int8_t>(k);
    return t;
}

constexpr bool stems_fit() {
    for (const phrase_family& f : families)
        if (f.stem.size() < 4 || f.stem.size() > max_stem) return false;
    return true;
}
static_assert(stems_fit());

inline constexpr finder_tables tables = make_tables();

// ---- Verification of a candidate, shared by both passes. Every read stays inside the
// line.

#define TALVOR_INLINE __attribute__((always_inline)) inline  // GNU form: clang takes it after a target attribute too

struct line_bytes {
    const unsigned char* text;
    int size;
};

TALVOR_INLINE std::uint64_t load8(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

TALVOR_INLINE std::uint32_t load4(const unsigned char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Whether the entry's stem stands at `p`, which has at least the stem's length of bytes.
TALVOR_INLINE bool stem_at(const unsigned char* p, const anchor_entry& e) {
    std::uint64_t differ = 0;
    if (e.length >= 8) {
        for (std::size_t k = 0; k < 4; ++k) differ |= load8(p + e.word_at[k]) ^ e.word[k];
    } else {
        for (std::size_t k = 0; k < 4; ++k) differ |= load4(p + e.word_at[k]) ^ e.word[k];
    }
    return differ == 0;
}

TALVOR_INLINE bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Index in connect_speeds of the "at <speed>" that ends right before `end`, or -1.
TALVOR_INLINE int speed_before(const unsigned char* text, int end) {
    int start = end;
    while (start > 0 && end - start < 5 && is_digit(text[start - 1])) --start;
    const int digits = end - start;
    if (digits < 3 || start < 3 || text[start - 3] != 'a' || text[start - 2] != 't' || text[start - 1] != ' ')
        return -1;
    for (std::size_t k = 0; k < speed_texts.size(); ++k)
        if (speed_texts[k].size() == static_cast<std::size_t>(digits) &&
            std::equal(speed_texts[k].begin(), speed_texts[k].end(), text + start))
            return static_cast<int>(k);
    return -1;
}

// The phrases that the anchor bytes at `at`, if they are an anchor's, begin or end.
TALVOR_INLINE void verify_candidate(line_bytes line, int at, phrase_matches& m) {
    const unsigned char* text = line.text;
    const std::uint32_t here =
        std::uint32_t{text[at]} | std::uint32_t{text[at + 1]} << 8 | std::uint32_t{text[at + 2]} << 16;
    const anchor_entry& e = tables.entries[hash_of(here, hash_multiplier)];
    // Every "bps" is a candidate (the anchor of " bps"), the first one first.
    if (e.family == bps_family && e.bytes == here && m.first_bps < 0) m.first_bps = at;
    const int start = at - e.offset;
    if (e.bytes != here || start < 0 || start + e.length > line.size || !stem_at(text + start, e)) return;
    m.low |= e.low_bit;
    m.high |= e.high_bit;
    const int end = start + e.length;
    switch (e.kind) {
    case family_kind::stem:
        if (e.family == 1 && (m.called_at < 0 || start < m.called_at)) m.called_at = start;
        break;
    case family_kind::door_letter:
        if (end + 1 < line.size && text[end] == ' ') {
            const int k = tables.door_index[text[end + 1]];
            if (k >= 0) m.add(first_door_rule + k);
        }
        break;
    case family_kind::node_digit:
        if (end < line.size && text[end] >= '1' && text[end] <= '8') m.add(first_node_rule + (text[end] - '1'));
        break;
    case family_kind::baud:
    case family_kind::bps: {
        const int k = speed_before(text, start);
        if (k >= 0) m.add((e.kind == family_kind::baud ? first_baud_rule : first_bps_rule) + k);
        break;
    }
    }
}

#if TALVOR_HAVE_AVX2_PATH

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
        for (; candidates != 0; candidates &= candidates - 1)
            verify_candidate(line, at + __builtin_ctz(candidates), m);
    }
    return m;
}

#endif

}  // namespace talvor::phrase_search
