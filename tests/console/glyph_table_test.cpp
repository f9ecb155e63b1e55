// Every byte's glyph: the standard code page 437 picture, in UTF-8, one code point,
// never a control character.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/cp437_code_points.h"

namespace talvor {
namespace {

// Encodes a code point by hand, so that the expected text does not come from cp437_glyph itself.
// The three branches reach up to 0xFFFF, and a larger value would not fit the last one. For
// example 0x2500 gives 0xe0|2, 0x80|0x14 and 0x80|0, the bytes E2 94 80.
std::string utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xc0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        s += static_cast<char>(0xe0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        s += static_cast<char>(0x80 | (cp & 0x3f));
    }
    return s;
}

TEST(GlyphTable, EveryByteIsItsCodePage437Glyph) {
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = testing::cp437_code_points[b];
        EXPECT_EQ(cp437_glyph(static_cast<std::uint8_t>(b)), utf8(cp)) << "byte " << b;
        for (char c : cp437_glyph(static_cast<std::uint8_t>(b))) {
            // The cast matters where char is signed: a byte such as 0xE2 would be negative there
            // and count as below 0x20.
            const auto u = static_cast<unsigned char>(c);
            EXPECT_FALSE(u < 0x20 || u == 0x7f) << "byte " << b << " would reach the terminal as a control";
        }
    }
}

// These glyphs are written out as literals, so they hold independently of the code point table and
// of utf8() above.
TEST(GlyphTable, GlyphsOfTheStatusScreenAndTheControlBytes) {
    const struct {
        int byte;
        const char* glyph;
    } cases[] = {
        {196, "─"}, {254, "■"}, {219, "█"}, {178, "▓"}, {179, "│"}, {217, "┘"}, {194, "┬"}, {180, "┤"},
        {195, "├"}, {1, "☺"},   {7, "•"},   {8, "◘"},   {9, "○"},   {10, "◙"},  {13, "♪"},  {26, "→"},
        {27, "←"},  {127, "⌂"}, {0, " "},   {'A', "A"}, {255, "\u00A0"},
    };
    for (auto c : cases) EXPECT_EQ(cp437_glyph(static_cast<std::uint8_t>(c.byte)), c.glyph) << "byte " << c.byte;
}

}  // namespace
}  // namespace talvor
