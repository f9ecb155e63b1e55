// The character sets of the live screen: every byte of the screen reaches the terminal
// as a glyph of the set and never as a control character; the set of the locale; and a
// frame in code page 437 or ASCII.
#include "console/glyph_sets.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/frame.h"

namespace talvor {
namespace {

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

TEST(GlyphSets, EveryByteIsAGlyphOfTheSet) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(glyph_in(glyph_set::utf8, byte), cp437_glyph(byte));
        const std::string_view cp437 = glyph_in(glyph_set::cp437, byte), ascii = glyph_in(glyph_set::ascii, byte);
        ASSERT_EQ(cp437.size(), 1u);
        ASSERT_EQ(ascii.size(), 1u);
        EXPECT_FALSE(is_control(static_cast<unsigned char>(cp437[0])));
        EXPECT_FALSE(is_control(static_cast<unsigned char>(ascii[0])));
        EXPECT_LT(static_cast<unsigned char>(ascii[0]), 0x80);
        if (!is_control(byte)) {
            EXPECT_EQ(static_cast<unsigned char>(cp437[0]), byte);  // code page 437 as it is
        }
        if (b >= 0x20 && b < 0x7f) {
            EXPECT_EQ(ascii[0], static_cast<char>(b));
        }
    }
    // The status screen's rules and marks, as ASCII draws them.
    const struct {
        std::uint8_t byte;
        char ascii;
    } drawn[] = {{0xC4, '-'}, {0xCD, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xC1, '+'}, {0xD9, '+'},
                 {0xDB, '#'}, {0xB1, '#'}, {0xFE, '*'}, {0x82, 'e'}, {0x9A, 'U'}, {0xA4, 'n'}};
    for (const auto& d : drawn) EXPECT_EQ(glyph_in(glyph_set::ascii, d.byte), std::string(1, d.ascii)) << int(d.byte);
}

TEST(GlyphSets, NamesAndTheLocalesSet) {
    EXPECT_EQ(glyph_set_named("UTF-8"), glyph_set::utf8);
    EXPECT_EQ(glyph_set_named("utf8"), glyph_set::utf8);
    EXPECT_EQ(glyph_set_named("cp437"), glyph_set::cp437);
    EXPECT_EQ(glyph_set_named("IBM437"), glyph_set::cp437);
    EXPECT_EQ(glyph_set_named("Ascii"), glyph_set::ascii);
    EXPECT_FALSE(glyph_set_named("latin1"));
    EXPECT_FALSE(glyph_set_named(""));
    const struct {
        const char *lc_all, *lc_ctype, *lang;
        glyph_set set;
    } locales[] = {
        {nullptr, nullptr, nullptr, glyph_set::utf8},
        {nullptr, nullptr, "en_US.UTF-8", glyph_set::utf8},
        {nullptr, nullptr, "en_US.CP437", glyph_set::cp437},
        {nullptr, "de_DE.ibm437@euro", "en_US.UTF-8", glyph_set::cp437},
        {"", "C", "en_US.CP437", glyph_set::utf8},     // the first that is set and not empty: C
        {"C.UTF-8", nullptr, "en_US.CP437", glyph_set::utf8},
        {nullptr, nullptr, "POSIX", glyph_set::utf8},
    };
    for (const auto& l : locales)
        EXPECT_EQ(glyph_set_of_locale(l.lc_all, l.lc_ctype, l.lang), l.set)
            << (l.lc_all ? l.lc_all : "-") << " " << (l.lc_ctype ? l.lc_ctype : "-") << " " << (l.lang ? l.lang : "-");
}

// A frame writes the cells' bytes in the terminal's set, whatever else it writes.
TEST(GlyphSets, AFrameIsWrittenInTheTerminalsSet) {
    console con;
    put_text(con, "\xDA\xC4\xFE" "A\x82\x1B\xBF");
    const screen_model& model = con.model;
    const struct {
        glyph_set set;
        std::string shown;
    } cases[] = {
        {glyph_set::cp437, "\xDA\xC4\xFE" "A\x82<\xBF"},
        {glyph_set::ascii, "+-*Ae<+"},
        {glyph_set::utf8, "┌─■Aé←┐"},
    };
    for (const auto& c : cases) {
        shown_screen shown;
        shown.glyphs = c.set;
        std::string out;
        build_frame(out, shown, model, ~0u, terminal_size{});
        EXPECT_NE(out.find(c.shown), std::string::npos) << static_cast<int>(c.set);
        EXPECT_EQ(out.find("\x1b" "A"), std::string::npos);  // the ESC of the screen is never sent as one
    }
}

}  // namespace
}  // namespace talvor
