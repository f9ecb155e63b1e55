// The families of the phrase finder, derived at compile time from the rule table
// (phrase_rules.h), and their anchors.
//
// A family is the phrases that share a stem: "Executed Door" and its door letters,
// "using Node " and its digits, " baud" and " bps" with the speeds before them, or a
// phrase on its own. Every stem has an anchor: three of its bytes at a fixed place, no
// two stems the same three, tested in one of eight buckets. A pass (phrase_tables.h)
// looks for positions where an anchor may start; every occurrence of every phrase has
// its anchor in the line, so every phrase that occurs anywhere is found.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "analysis/phrase_rules.h"

namespace talvor::phrase_search {

// ---- The families, from the rules.

enum class tail_side : std::uint8_t { none, after, before };

struct phrase_family {
    std::string_view stem;
    int rule = -1;  // the stem's own rule, or -1
    tail_side side = tail_side::none;
    int shortest_tail = 0;  // bytes
    int longest_tail = 0;
    int tails = 0;  // rules made of the stem and a tail
};

constexpr tail_side side_of(const phrase_rule& r) {
    return r.tail_before > 0 ? tail_side::before : r.tail_after > 0 ? tail_side::after : tail_side::none;
}

constexpr std::size_t count_families() {
    std::size_t n = 0;
    for (std::size_t r = 0; r < phrase_rules.size(); ++r) {
        bool seen = false;
        for (std::size_t q = 0; q < r; ++q) seen = seen || phrase_rules[q].stem() == phrase_rules[r].stem();
        n += seen ? 0 : 1;
    }
    return n;
}

// In the order of their first rule.
constexpr auto families = [] {
    std::array<phrase_family, count_families()> f{};
    std::size_t n = 0;
    for (std::size_t r = 0; r < phrase_rules.size(); ++r) {
        const phrase_rule& rule = phrase_rules[r];
        std::size_t k = 0;
        while (k < n && f[k].stem != rule.stem()) ++k;
        if (k == n) f[n++].stem = rule.stem();
        phrase_family& family = f[k];
        const tail_side side = side_of(rule);
        if (side == tail_side::none) {
            if (family.rule >= 0) throw "two rules have the same phrase";
            family.rule = static_cast<int>(r);
            continue;
        }
        if (family.side != tail_side::none && family.side != side) throw "a stem with tails on both sides";
        const int length = rule.tail_before + rule.tail_after;
        family.side = side;
        family.shortest_tail = family.tails == 0 ? length : std::min(family.shortest_tail, length);
        family.longest_tail = std::max(family.longest_tail, length);
        ++family.tails;
    }
    return f;
}();

consteval int family_of(std::string_view stem) {
    for (std::size_t f = 0; f < families.size(); ++f)
        if (families[f].stem == stem) return static_cast<int>(f);
    throw "no family has this stem";
}

constexpr int called_at_family = family_of(phrase_rules[call_time_rule].phrase);
// Every "bps" of a line is a candidate: sample_rate reads the transfer rate after the first.
constexpr int bps_family = family_of(" bps");
constexpr int baud_family = family_of(" baud");

constexpr std::size_t max_stem = 32;
constexpr int max_tails = 32;

constexpr bool families_fit() {
    for (const phrase_family& f : families) {
        if (f.stem.size() < 4 || f.stem.size() > max_stem || f.tails > max_tails) return false;
        // A tail lies in the 8-byte window; an after tail is checked for a fixed number of
        // bytes in the line, a before tail keyed on up to its last five bytes.
        if (f.longest_tail > 8) return false;
        if (f.side == tail_side::after && f.shortest_tail != f.longest_tail) return false;
    }
    return true;
}
static_assert(families_fit());

// ---- The anchors.

constexpr int bucket_count = 8;

// Three bytes of a family's stem, `offset` bytes into it, tested in `bucket`.
struct anchor {
    std::string_view text;
    int offset;
    int bucket;
    int family = -1;
};

// Chosen for few candidates on caller logs, on English text and on lines crowded with
// near misses; any choice finds the same phrases. A family left out here gets the first
// three bytes of its stem that no other anchor has, in the last bucket.
constexpr anchor chosen_anchors[] = {
    {"Doo", 9, 0},   // Executed Door
    {"del", 8, 0},   // Message deleted
    {"doo", 21, 0},  // Improper return from door
    {"ail", 9, 0},   // began SFMail
    {"ror", 2, 1},   // Error Correction Connection
    {"No.", 9, 1},   // Bulletin No.
    {"OOR", 8, 1},   // Opened DOOR JetMail
    {"bau", 1, 2},   // " baud"
    {"g e", 2, 2},   // msg entered
    {"g o", 14, 2},  // No activity log off
    {"R #", 5, 3},   // CALLER #
    {"bps", 1, 3},   // " bps"
    {"ber", 17, 3},  // Changed phone number
    {"nsf", 17, 4},  // External file transfer
    {"HAT", 11, 4},  // Requested CHAT
    {"DED", 11, 4},  // NEW USER ADDED
    {"ord", 13, 4},  // Changed password
    {"led", 4, 5},   // " called at "
    {"AKO", 1, 5},   // LAKOTA used
    {"Nod", 6, 6},   // using Node
    {"nlo", 3, 6},   // Downloaded
    {"nco", 1, 6},   // Incorrect password
    {"plo", 1, 6},   // Uploaded
    {"nod", 8, 6},   // Entered node chat
    {" ON", 9, 7},   // LOCAL LOG ON
    {"ics", 16, 7},  // ANSI Color Graphics Selected
    {" Sy", 16, 7},  // Comment left for Sysop
};

constexpr bool lies_in(const anchor& a, std::string_view stem) {
    return a.offset >= 0 && static_cast<std::size_t>(a.offset) + 3 <= stem.size() &&
           stem.substr(static_cast<std::size_t>(a.offset), 3) == a.text;
}

// One anchor per family of `fams`, in their order: the chosen one, or the first three
// bytes of the stem that no other anchor has.
template <std::size_t N>
constexpr std::array<anchor, N> choose_anchors(const std::array<phrase_family, N>& fams) {
    std::array<anchor, N> made{};
    for (const anchor& a : chosen_anchors) {
        if (a.text.size() != 3 || a.bucket < 0 || a.bucket >= bucket_count) throw "a malformed anchor";
        int found = -1;
        for (std::size_t f = 0; f < N; ++f)
            if (lies_in(a, fams[f].stem)) {
                if (found >= 0 || made[f].family >= 0) throw "an anchor for two families, or two for one";
                found = static_cast<int>(f);
            }
        if (found < 0) throw "an anchor of no family";
        made[static_cast<std::size_t>(found)] = {a.text, a.offset, a.bucket, found};
    }
    auto taken = [&](std::string_view text) {
        for (const anchor& a : made)
            if (a.family >= 0 && a.text == text) return true;
        return false;
    };
    for (std::size_t f = 0; f < N; ++f) {
        const std::string_view stem = fams[f].stem;
        for (std::size_t at = 0; made[f].family < 0 && at + 3 <= stem.size(); ++at)
            if (!taken(stem.substr(at, 3)))
                made[f] = {stem.substr(at, 3), static_cast<int>(at), bucket_count - 1, static_cast<int>(f)};
        if (made[f].family < 0) throw "a stem without three bytes of its own";
    }
    return made;
}

constexpr auto anchors = choose_anchors(families);

constexpr bool anchor_bytes_are_unique() {
    for (std::size_t i = 0; i < anchors.size(); ++i)
        for (std::size_t j = i + 1; j < anchors.size(); ++j)
            if (anchors[i].text == anchors[j].text) return false;
    return true;
}
static_assert(anchor_bytes_are_unique(), "the three bytes at a candidate must name at most one family");
static_assert(anchors[bps_family].text == "bps");

}  // namespace talvor::phrase_search
