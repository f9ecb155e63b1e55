// Finds which of the phrases of the rule table occur in a line, in one pass over it: the
// families of phrases sharing a stem and their anchors in phrase_families.h, the tables
// in phrase_tables.h, the passes in phrase_pass_portable.cpp and phrase_pass_wide.h,
// chosen in phrase_dispatch.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/phrase_rules.h"

namespace talvor {

// Past the rules' bits and the one count_line.h keeps for a transfer line: set where
// " baud" or " bps" stands in the line, so that the report looks for the speeds that
// end there only in such lines.
inline constexpr int speed_word_bit = phrase_count + 1;
static_assert(speed_word_bit < 128, "the speed word's bit is kept in the high word");

struct phrase_matches {
    std::uint64_t low = 0;   // rules 0 to 63, bit r for rule r
    std::uint64_t high = 0;  // rules 64 and up, bit r - 64; and speed_word_bit
    int called_at = -1;      // where the first " called at " begins
    int first_bps = -1;      // where the first "bps" begins (the rate of a transfer line follows it)

    bool any() const { return (low | high) != 0; }
    bool has(int rule) const {
        return rule < 64 ? (low >> rule) & 1u : (high >> (rule - 64)) & 1u;
    }
    void add(int rule) {
        if (rule < 64)
            low |= std::uint64_t{1} << rule;
        else
            high |= std::uint64_t{1} << (rule - 64);
    }
    bool operator==(const phrase_matches&) const = default;
};

// The matches of `line`, by the fastest finder this processor runs.
phrase_matches find_phrases(std::string_view line);

// The same for a line that may be read up to line_padding bytes past its end (they
// change nothing), as lines in the log reader's block can: fewer, simpler loads.
inline constexpr std::size_t line_padding = 32;
phrase_matches find_phrases_padded(std::string_view line);

// The finder for processors without AVX2 or NEON (and for long lines), for tests that
// hold it against the others.
phrase_matches find_phrases_portable(std::string_view line);

}  // namespace talvor
