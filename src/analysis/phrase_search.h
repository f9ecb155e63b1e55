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

// ---- Verification of a candidate in a line that may not be read past its end (the
// portable pass). Every read stays inside the line.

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

// ---- The verification of the wide pass, for lines that may be read past their end. The
// stem is one masked compare of 32 bytes. The phrase that the stem's tail makes (a node
// digit or a door letter after it, "at <speed>" before " baud" or " bps") is found the same
// way for every family, without a branch on the family: a perfect hash of the bytes where
// the tail stands picks the one tail they can be, and one masked compare of 8 bytes decides.

// A tail: the window's bytes under `mask` equal `expect`. The empty entry never matches.
struct tail_entry {
    std::uint64_t expect = 1;
    std::uint64_t mask = 0;
    std::uint64_t low_bit = 0;
    std::uint64_t high_bit = 0;
};

constexpr int tail_bits = 6;
constexpr int tail_slots = 1 << tail_bits;

// Where a family's 8-byte window stands from the stem's start, how many of its bytes must
// lie in the line, and which of them are hashed.
struct tail_kind {
    int from;
    int need;
    int key_shift;
    std::uint64_t key_mask;
};

constexpr tail_kind tail_kind_of(family_kind k, int stem_length) {
    switch (k) {
    case family_kind::node_digit: return {stem_length, 1, 0, 0xff};
    case family_kind::door_letter: return {stem_length, 2, 0, 0xffff};
    case family_kind::baud:
    case family_kind::bps: return {-8, 0, 24, 0xff'ffff'ffff};  // the window ends where the stem starts
    case family_kind::stem: break;
    }
    return {0, 0, 0, 0};
}

struct wide_entry {
    alignas(32) std::uint8_t stem[max_stem] = {};
    std::uint32_t beyond = ~std::uint32_t{0};  // bit i: byte i is past the stem
    std::uint32_t bytes = 0;                   // the anchor's three bytes; 0: no anchor
    int offset = 0;
    int length = 0;
    std::uint64_t low_bit = 0;  // the stem's own rule
    std::uint64_t high_bit = 0;
    tail_kind tail{};
    std::uint64_t multiplier = 0;
    int tails = 0;  // the family's tail table (0: the empty one)
    bool called_at = false;
    bool bps = false;
};

constexpr std::uint64_t rule_bit(int rule, bool high) {
    return (rule >= 64) == high ? std::uint64_t{1} << (rule % 64) : 0;
}

// The tails of a family as they stand in its window, with their rules.
struct tail_set {
    int count = 0;
    std::array<std::uint64_t, 24> expect{};
    std::array<std::uint64_t, 24> mask{};
    std::array<int, 24> rule{};

    // `text` at byte `at` of the window.
    constexpr void add(std::string_view text, int at, int r) {
        const auto k = static_cast<std::size_t>(count++);
        expect[k] = little_endian(text) << (8 * at);
        mask[k] = (text.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * text.size())) - 1) << (8 * at);
        rule[k] = r;
    }
};

constexpr tail_set tails_of(family_kind k) {
    tail_set t;
    if (k == family_kind::node_digit) {
        for (int d = 0; d < node_count; ++d) {
            const char digit[1] = {static_cast<char>('1' + d)};
            t.add({digit, 1}, 0, first_node_rule + d);
        }
    } else if (k == family_kind::door_letter) {
        for (std::size_t d = 0; d < door_letters.size(); ++d) {
            const char letter[2] = {' ', door_letters[d]};
            t.add({letter, 2}, 0, first_door_rule + static_cast<int>(d));
        }
    } else if (k == family_kind::baud || k == family_kind::bps) {
        const int first = k == family_kind::baud ? first_baud_rule : first_bps_rule;
        for (std::size_t s = 0; s < speed_texts.size(); ++s) {
            const std::string_view phrase = phrase_rules[static_cast<std::size_t>(first) + s].phrase;
            const std::string_view before = phrase.substr(0, 3 + speed_texts[s].size());  // "at <speed>"
            t.add(before, 8 - static_cast<int>(before.size()), first + static_cast<int>(s));
        }
    }
    return t;
}

// Each tail with its family's stem spells its rule's phrase.
constexpr bool tails_spell_their_phrases() {
    for (const phrase_family& f : families) {
        const tail_set t = tails_of(f.kind);
        const tail_kind w = tail_kind_of(f.kind, static_cast<int>(f.stem.size()));
        for (int i = 0; i < t.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            std::string_view phrase = phrase_rules[static_cast<std::size_t>(t.rule[k])].phrase;
            const bool before = w.from < 0;
            if (before ? !phrase.ends_with(f.stem) : !phrase.starts_with(f.stem)) return false;
            phrase = before ? phrase.substr(0, phrase.size() - f.stem.size()) : phrase.substr(f.stem.size());
            const int at = before ? 8 - static_cast<int>(phrase.size()) : 0;
            if (at < 0 || (!before && static_cast<int>(phrase.size()) != w.need)) return false;
            const std::uint64_t mask = (phrase.size() == 8 ? ~std::uint64_t{0}
                                                           : (std::uint64_t{1} << (8 * phrase.size())) - 1)
                                       << (8 * at);
            if (t.mask[k] != mask || t.expect[k] != little_endian(phrase) << (8 * at)) return false;
        }
    }
    return true;
}
static_assert(tails_spell_their_phrases());

constexpr std::uint64_t tail_hash(std::uint64_t key, std::uint64_t multiplier) {
    return (key * multiplier) >> (64 - tail_bits);
}

constexpr std::uint64_t tail_multiplier(const tail_set& t, const tail_kind& kind) {
    for (std::uint64_t m = 0x9E3779B97F4A7C15u;; m += 2) {
        bool taken[tail_slots] = {};
        bool clash = false;
        for (int i = 0; i < t.count; ++i) {
            const std::uint64_t h = tail_hash((t.expect[static_cast<std::size_t>(i)] >> kind.key_shift) & kind.key_mask, m);
            clash = clash || taken[h];
            taken[h] = true;
        }
        if (!clash) return m;
    }
}

constexpr int tail_table_count = 5;  // the empty one, then baud, bps, node digits, door letters

constexpr int tail_table_of(family_kind k) {
    switch (k) {
    case family_kind::baud: return 1;
    case family_kind::bps: return 2;
    case family_kind::node_digit: return 3;
    case family_kind::door_letter: return 4;
    case family_kind::stem: break;
    }
    return 0;
}

struct wide_tables {
    std::array<wide_entry, 1 << hash_bits> entries{};
    std::array<std::array<tail_entry, tail_slots>, tail_table_count> tails{};
};

constexpr wide_tables make_wide_tables() {
    wide_tables t;
    for (const anchor& a : anchors) {
        const phrase_family& f = families[static_cast<std::size_t>(a.family)];
        wide_entry e;
        for (std::size_t i = 0; i < f.stem.size(); ++i) e.stem[i] = static_cast<std::uint8_t>(f.stem[i]);
        e.beyond = ~std::uint32_t{0} << f.stem.size();
        e.bytes = bytes_of(a.text);
        e.offset = a.offset;
        e.length = static_cast<int>(f.stem.size());
        if (f.rule >= 0) e.low_bit = rule_bit(f.rule, false), e.high_bit = rule_bit(f.rule, true);
        e.tail = tail_kind_of(f.kind, e.length);
        e.tails = tail_table_of(f.kind);
        const tail_set set = tails_of(f.kind);
        e.multiplier = set.count > 0 ? tail_multiplier(set, e.tail) : 0;
        for (int i = 0; i < set.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            tail_entry& slot = t.tails[static_cast<std::size_t>(e.tails)]
                                      [tail_hash((set.expect[k] >> e.tail.key_shift) & e.tail.key_mask, e.multiplier)];
            slot = {set.expect[k], set.mask[k], rule_bit(set.rule[k], false), rule_bit(set.rule[k], true)};
        }
        e.called_at = a.family == 1;
        e.bps = a.family == bps_family;
        t.entries[hash_of(e.bytes, hash_multiplier)] = e;
    }
    return t;
}

inline constexpr wide_tables wide = make_wide_tables();

#if TALVOR_HAVE_AVX2_PATH

// The phrases that the anchor bytes at `at`, if they are an anchor's, begin or end, in a
// line that may be read past its end.
__attribute__((target("avx2"))) TALVOR_INLINE void verify_padded(line_bytes line, int at, phrase_matches& m) {
    const unsigned char* text = line.text;
    const std::uint32_t here = load4(text + at) & 0xffffff;
    const wide_entry& e = wide.entries[hash_of(here, hash_multiplier)];
    const bool anchor_here = e.bytes == here;
    // Every "bps" is a candidate (the anchor of " bps"), the first one first.
    m.first_bps = (e.bps & anchor_here & (m.first_bps < 0)) ? at : m.first_bps;
    const int start = at - e.offset;
    if (!anchor_here || start < 0 || start + e.length > line.size) return;
    const __m256i stem = _mm256_load_si256(reinterpret_cast<const __m256i*>(e.stem));
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + start));
    if ((static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, stem))) | e.beyond) != ~0u) return;
    m.called_at = (e.called_at & (m.called_at < 0)) ? start : m.called_at;
    // The tail's window; where it would begin before the line, the bytes before are zeros.
    const int from = start + e.tail.from;
    const int window_at = from < 0 ? 0 : from;
    const int missing = std::min(window_at - from, 7);  // all 8 missing (a stem at 0) leave one byte that matches nothing
    const std::uint64_t window = load8(text + window_at) << (8 * missing);
    const tail_entry& t = wide.tails[static_cast<std::size_t>(e.tails)]
                                    [tail_hash((window >> e.tail.key_shift) & e.tail.key_mask, e.multiplier)];
    const std::uint64_t tail_here =
        -static_cast<std::uint64_t>((from + e.tail.need <= line.size) & ((window & t.mask) == t.expect));
    m.low |= e.low_bit | (t.low_bit & tail_here);
    m.high |= e.high_bit | (t.high_bit & tail_here);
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

#endif

}  // namespace talvor::phrase_search
