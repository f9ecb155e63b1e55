// The one store of cells into the screen model, shared by every console operation that
// writes cells: a row is damaged only when a cell of it changes ("if no change, do not
// draw"), so the view looks only at rows that differ. Used inside the console only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/screen_model.h"
#include "system/processor.h"

#if TALVOR_X86_64  // SSE2
#include <emmintrin.h>
#endif

namespace talvor {

inline void damage_row(screen_model& m, int row) { m.damaged_rows |= 1u << (row - 1); }

// Stores `next` into `to`; non-zero when it differs from what was there.
inline unsigned swap_cell(cell& to, cell next) {
    static_assert(sizeof(cell) == sizeof(std::uint16_t));
    std::uint16_t was, now;  // each cell as one number
    std::memcpy(&was, &to, sizeof was);
    std::memcpy(&now, &next, sizeof now);
    to = next;
    return static_cast<unsigned>(was ^ now);
}

// Stores `count` cells from column `x` of `row` on (all on that row; `from` is not on
// that row). Eight cells at a time, the comparison made on the way.
inline void store_cells(screen_model& m, int x, int row, const cell* from, int count) {
    cell* to = &m.cells[row - 1][x - 1];
    unsigned changed = 0;  // non-zero once a cell differs
    int i = 0;
#if TALVOR_X86_64
    for (; i + 8 <= count; i += 8) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        changed |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, now))) ^ 0xFFFFu;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), next);
    }
#endif
    for (; i < count; ++i) changed |= swap_cell(to[i], from[i]);
    if (changed != 0) damage_row(m, row);
}

inline bool is_line_control(unsigned char c) { return c == '\r' || c == '\n'; }

// Whether any of the eight bytes of `w` is "\r" or "\n".
inline bool has_line_control(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const std::uint64_t cr = w ^ (ones * '\r'), lf = w ^ (ones * '\n');
    return (((cr - ones) & ~cr) | ((lf - ones) & ~lf)) & highs;
}

// Stores the leading bytes of p[0..n) up to the first "\r" or "\n" as glyphs in `attr`
// from column `x` of `row` on, where n columns are left; returns how many. Eight bytes at
// a time while none of them is one of the two, the comparison made on the way.
inline std::size_t store_glyphs(screen_model& m, int x, int row, const unsigned char* p, std::size_t n,
                                std::uint8_t attr) {
    cell* to = &m.cells[row - 1][x - 1];
    unsigned changed = 0;  // non-zero once a cell differs
    std::size_t i = 0;
#if TALVOR_X86_64
    const __m128i attrs = _mm_set1_epi8(static_cast<char>(attr));
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        if (has_line_control(w)) break;
        const __m128i next = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(w)), attrs);
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
        changed |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, now))) ^ 0xFFFFu;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), next);
    }
#endif
    for (; i < n && !is_line_control(p[i]); ++i) changed |= swap_cell(to[i], cell{p[i], attr});
    if (changed != 0) damage_row(m, row);
    return i;
}

inline void store_cell(screen_model& m, int x, int row, cell c) {
    cell& to = m.cells[row - 1][x - 1];
    if (to == c) return;
    to = c;
    damage_row(m, row);
}

}  // namespace talvor
