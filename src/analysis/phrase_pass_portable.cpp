// The pass of the phrase finder for processors without AVX2 or NEON and for long lines: byte
// tables one position at a time, and every read inside the line.
#include "analysis/phrase_finder.h"
#include "analysis/phrase_tables.h"

namespace talvor {

namespace {

using namespace phrase_search;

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

// The phrases that the anchor bytes at `at`, if they are an anchor's, begin or end.
TALVOR_INLINE void verify_candidate(line_bytes line, int at, phrase_matches& m) {
    const unsigned char* text = line.text;
    const std::uint32_t here =
        std::uint32_t{text[at]} | std::uint32_t{text[at + 1]} << 8 | std::uint32_t{text[at + 2]} << 16;
    const anchor_entry& e = tables.entries[hash_of(here, hash_multiplier)];
    // Every "bps" is a candidate (the anchor of " bps"), the first one first.
    if (e.bps && e.bytes == here && m.first_bps < 0) m.first_bps = at;
    const int start = at - e.offset;
    if (e.bytes != here || start < 0 || start + e.length > line.size || !stem_at(text + start, e)) return;
    m.low |= e.low_bit;
    m.high |= e.high_bit;
    if (e.called_at && (m.called_at < 0 || start < m.called_at)) m.called_at = start;
    if (e.tail.table == 0) return;
    // The tail's window, the bytes outside the line zeros.
    const int from = start + e.tail.tail.from;
    std::uint64_t window = 0;
    for (int i = 0; i < 8; ++i)
        if (from + i >= 0 && from + i < line.size) window |= std::uint64_t{text[from + i]} << (8 * i);
    const tail_entry& t = tail_for(e.tail, window);
    if (from + e.tail.tail.need <= line.size && (window & t.mask) == t.expect) {
        m.low |= t.low_bit;
        m.high |= t.high_bit;
    }
}

}  // namespace

phrase_matches find_phrases_portable(std::string_view line) {
    phrase_matches m;
    const line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())};
    if (bytes.size < 3) return m;
    const unsigned char* text = bytes.text;
    for (int at = 0; at + 2 < bytes.size; ++at)
        if ((tables.byte[0][text[at]] & tables.byte[1][text[at + 1]] & tables.byte[2][text[at + 2]]) != 0)
            verify_candidate(bytes, at, m);
    return m;
}

}  // namespace talvor
