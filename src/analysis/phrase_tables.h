// The tables of the phrase finder, built at compile time from the families and anchors
// (phrase_families.h): what a candidate position is checked against, and the tails that
// make a family's stem into its other phrases.
//
// A pass (phrase_pass_portable.cpp, phrase_pass_wide.h) looks for positions where an
// anchor may start (the buckets tested on the nibbles or bytes of three consecutive
// bytes); the three bytes at a candidate name at most one anchor through a perfect hash,
// the stem is compared whole, and a perfect hash of the bytes where the family's tails
// stand picks the one tail they can be.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "analysis/phrase_families.h"
#include "analysis/phrase_finder.h"
#include "analysis/phrase_rules.h"
#include "system/processor.h"

namespace talvor::phrase_search {

// ---- The anchors by a perfect hash of their three bytes.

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

constexpr std::uint64_t little_endian(std::string_view bytes) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) w |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return w;
}

constexpr std::uint64_t rule_bit(int rule, bool high) {
    return rule >= 0 && (rule >= 64) == high ? std::uint64_t{1} << (rule % 64) : 0;
}

constexpr std::uint64_t low_bytes(std::size_t n) { return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1; }

// ---- The tails. A family's 8-byte window stands `from` bytes from the stem's start; a
// tail is the window's bytes under `mask` equal to `expect`, where `need` bytes from
// the window's start lie in the line. The bytes under key_mask after key_shift pick the
// tail by a perfect hash.

struct tail_kind {
    int from;
    int need;
    int key_shift;
    std::uint64_t key_mask;
};

constexpr tail_kind tail_kind_of(const phrase_family& f) {
    switch (f.side) {
    case tail_side::after:
        return {static_cast<int>(f.stem.size()), f.shortest_tail, 0, low_bytes(static_cast<std::size_t>(f.shortest_tail))};
    case tail_side::before: {  // the window ends where the stem starts
        const int key = std::min(f.shortest_tail, 5);
        return {-8, 0, 8 * (8 - key), low_bytes(static_cast<std::size_t>(key))};
    }
    case tail_side::none: break;
    }
    return {0, 0, 0, 0};
}

// The empty entry never matches.
struct tail_entry {
    std::uint64_t expect = 1;
    std::uint64_t mask = 0;
    std::uint64_t low_bit = 0;
    std::uint64_t high_bit = 0;
};

constexpr int tail_bits = 6;
constexpr int tail_slots = 1 << tail_bits;

// A family's tails as they stand in its window, with their rules.
struct tail_set {
    int count = 0;
    std::array<std::uint64_t, max_tails> expect{};
    std::array<std::uint64_t, max_tails> mask{};
    std::array<int, max_tails> rule{};
};

constexpr tail_set tails_of(int family) {
    tail_set t;
    for (std::size_t r = 0; r < phrase_rules.size(); ++r) {
        const phrase_rule& rule = phrase_rules[r];
        if (side_of(rule) == tail_side::none || rule.stem() != families[static_cast<std::size_t>(family)].stem)
            continue;
        const bool before = rule.tail_before > 0;
        const std::string_view text = before ? rule.phrase.substr(0, rule.tail_before)
                                             : rule.phrase.substr(rule.phrase.size() - rule.tail_after);
        const int at = before ? 8 - static_cast<int>(text.size()) : 0;
        const auto k = static_cast<std::size_t>(t.count++);
        t.expect[k] = little_endian(text) << (8 * at);
        t.mask[k] = low_bytes(text.size()) << (8 * at);
        t.rule[k] = static_cast<int>(r);
    }
    return t;
}

constexpr std::uint64_t tail_hash(std::uint64_t key, std::uint64_t multiplier) {
    return (key * multiplier) >> (64 - tail_bits);
}

constexpr std::uint64_t tail_multiplier(const tail_set& t, const tail_kind& kind) {
    for (std::uint64_t m = 0x9E3779B97F4A7C15u;; m += 2) {
        bool taken[tail_slots] = {};
        bool clash = false;
        for (int i = 0; i < t.count; ++i) {
            const std::uint64_t h =
                tail_hash((t.expect[static_cast<std::size_t>(i)] >> kind.key_shift) & kind.key_mask, m);
            clash = clash || taken[h];
            taken[h] = true;
        }
        if (!clash) return m;
    }
}

// Each family with tails has a table of its own; table 0 is the empty one.
constexpr int tail_table_count = [] {
    int n = 1;
    for (const phrase_family& f : families) n += f.tails > 0 ? 1 : 0;
    return n;
}();

constexpr std::array<int, families.size()> tail_table_of = [] {
    std::array<int, families.size()> t{};
    int n = 1;
    for (std::size_t f = 0; f < families.size(); ++f) t[f] = families[f].tails > 0 ? n++ : 0;
    return t;
}();

// How a candidate goes on once its anchor's stem has been found.
struct family_tail {
    tail_kind tail{};
    std::uint64_t multiplier = 0;
    int table = 0;  // 0: no tails
};

constexpr family_tail family_tail_of(int family) {
    const phrase_family& f = families[static_cast<std::size_t>(family)];
    const tail_set set = tails_of(family);
    const tail_kind kind = tail_kind_of(f);
    return {kind, set.count > 0 ? tail_multiplier(set, kind) : 0, tail_table_of[static_cast<std::size_t>(family)]};
}

using tail_tables = std::array<std::array<tail_entry, tail_slots>, tail_table_count>;

constexpr tail_tables make_tail_tables() {
    tail_tables t{};
    for (std::size_t f = 0; f < families.size(); ++f) {
        const family_tail ft = family_tail_of(static_cast<int>(f));
        const tail_set set = tails_of(static_cast<int>(f));
        for (int i = 0; i < set.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            tail_entry& slot = t[static_cast<std::size_t>(ft.table)]
                                [tail_hash((set.expect[k] >> ft.tail.key_shift) & ft.tail.key_mask, ft.multiplier)];
            slot = {set.expect[k], set.mask[k], rule_bit(set.rule[k], false), rule_bit(set.rule[k], true)};
        }
    }
    return t;
}

inline constexpr tail_tables tails = make_tail_tables();

// ---- What the portable pass checks a candidate against: the stem in four words (8 bytes
// each, or 4 for a stem shorter than 8; the last ones overlapping so that none reaches
// past the stem).

struct anchor_entry {
    std::uint32_t bytes = 0;  // the three bytes, the first in the lowest; 0: no anchor
    int offset = 0;
    int length = 0;
    std::uint64_t low_bit = 0;  // the stem's own rule
    std::uint64_t high_bit = 0;
    std::array<int, 4> word_at{};
    std::array<std::uint64_t, 4> word{};
    family_tail tail{};
    bool called_at = false;
    bool bps = false;
};

struct finder_tables {
    // Bucket bits of the anchors whose byte j has the given low or high nibble, the
    // 16 entries twice over (one copy per 128-bit lane).
    alignas(32) std::uint8_t low_nibble[3][32] = {};
    alignas(32) std::uint8_t high_nibble[3][32] = {};
    // Bucket bits of the anchors whose byte j is the given byte.
    std::uint8_t byte[3][256] = {};
    std::array<anchor_entry, 1 << hash_bits> entries{};
};

constexpr anchor_entry make_entry(const anchor& a) {
    const phrase_family& f = families[static_cast<std::size_t>(a.family)];
    anchor_entry e;
    e.bytes = bytes_of(a.text);
    e.offset = a.offset;
    e.length = static_cast<int>(f.stem.size());
    e.low_bit = rule_bit(f.rule, false);
    e.high_bit = rule_bit(f.rule, true);
    // A " baud" or " bps" marks the line at no cost: the stem's bits are added anyway.
    if (a.family == bps_family || a.family == baud_family) e.high_bit |= rule_bit(speed_word_bit, true);
    const int width = e.length >= 8 ? 8 : 4;
    for (std::size_t k = 0; k < 4; ++k) {
        const int at = width * static_cast<int>(k) < e.length - width ? width * static_cast<int>(k) : e.length - width;
        e.word_at[k] = at;
        e.word[k] = little_endian(f.stem.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width)));
    }
    e.tail = family_tail_of(a.family);
    e.called_at = a.family == called_at_family;
    e.bps = a.family == bps_family;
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
    return t;
}

inline constexpr finder_tables tables = make_tables();

// ---- What the wide pass checks a candidate against: the stem as 32 bytes to compare at
// once, the bytes past it masked off.

struct wide_entry {
    alignas(32) std::uint8_t stem[max_stem] = {};
    std::uint32_t beyond = ~std::uint32_t{0};  // bit i: byte i is past the stem
    std::uint32_t bytes = 0;                   // the anchor's three bytes; 0: no anchor
    int offset = 0;
    int length = 0;
    std::uint64_t low_bit = 0;  // the stem's own rule
    std::uint64_t high_bit = 0;
    family_tail tail{};
    bool called_at = false;
    bool bps = false;
};

constexpr std::array<wide_entry, 1 << hash_bits> make_wide_entries() {
    std::array<wide_entry, 1 << hash_bits> entries{};
    for (const anchor& a : anchors) {
        const anchor_entry plain = make_entry(a);
        const std::string_view stem = families[static_cast<std::size_t>(a.family)].stem;
        wide_entry e;
        for (std::size_t i = 0; i < stem.size(); ++i) e.stem[i] = static_cast<std::uint8_t>(stem[i]);
        e.beyond = ~std::uint32_t{0} << stem.size();
        e.bytes = plain.bytes;
        e.offset = plain.offset;
        e.length = plain.length;
        e.low_bit = plain.low_bit;
        e.high_bit = plain.high_bit;
        e.tail = plain.tail;
        e.called_at = plain.called_at;
        e.bps = plain.bps;
        entries[hash_of(e.bytes, hash_multiplier)] = e;
    }
    return entries;
}

inline constexpr std::array<wide_entry, 1 << hash_bits> wide_entries = make_wide_entries();

// ---- Checks that the tables find exactly the rules: each rule is its family's own or
// one tail of it, and each tail with its stem spells its rule's phrase.

constexpr bool every_rule_is_found_once() {
    std::array<int, phrase_count> made{};
    for (std::size_t f = 0; f < families.size(); ++f) {
        const phrase_family& family = families[f];
        if (family.rule >= 0) {
            if (phrase_rules[static_cast<std::size_t>(family.rule)].phrase != family.stem) return false;
            ++made[static_cast<std::size_t>(family.rule)];
        }
        const family_tail ft = family_tail_of(static_cast<int>(f));
        const tail_set set = tails_of(static_cast<int>(f));
        for (int i = 0; i < set.count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const tail_entry& slot = tails[static_cast<std::size_t>(ft.table)]
                                          [tail_hash((set.expect[k] >> ft.tail.key_shift) & ft.tail.key_mask, ft.multiplier)];
            const int rule = set.rule[k];
            const std::string_view phrase = phrase_rules[static_cast<std::size_t>(rule)].phrase;
            const bool before = family.side == tail_side::before;
            if (before ? !phrase.ends_with(family.stem) : !phrase.starts_with(family.stem)) return false;
            if (slot.expect != set.expect[k] || slot.mask != set.mask[k] || slot.low_bit != rule_bit(rule, false) ||
                slot.high_bit != rule_bit(rule, true))
                return false;
            ++made[static_cast<std::size_t>(rule)];
        }
    }
    for (int n : made)
        if (n != 1) return false;
    return true;
}
static_assert(every_rule_is_found_once());

// ---- Reading a line.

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

// The one tail that `window` (the 8 bytes at the stem's start + tail.from) can hold; it
// is there when its bytes match and tail.need bytes of the window lie in the line.
TALVOR_INLINE const tail_entry& tail_for(const family_tail& t, std::uint64_t window) {
    return tails[static_cast<std::size_t>(t.table)][tail_hash((window >> t.tail.key_shift) & t.tail.key_mask, t.multiplier)];
}

}  // namespace talvor::phrase_search
