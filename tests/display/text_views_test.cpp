// Log text as the outputs for other programs write it: UTF-8 of every code page byte, and
// the characters HTML gives a meaning escaped in one way for log text and UTF-8 alike.
#include "display/text_views.h"

#include <gtest/gtest.h>

namespace talvor {
namespace {

TEST(TextViews, CodePageBytesAsUtf8) {
    struct text_case {
        std::string_view cp437, utf8;
    };
    constexpr text_case cases[] = {
        {"Plain name 1-2", "Plain name 1-2"},
        {"J\x94rg \x8E\xE1", "J\u00f6rg \u00c4\u00df"},             // letters above 127
        {"\xB3\xC4\xDB\xFE\xFF", "\u2502\u2500\u2588\u25a0\u00a0"},  // box, block, the last byte
        {std::string_view("\x01\x7F\0x", 4), "\u263a\u2302 x"},      // control bytes have glyphs
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.cp437);
        EXPECT_EQ(utf8_of_cp437(c.cp437), c.utf8);
        std::string out = "kept ";
        append_utf8_of_cp437(out, c.cp437);
        EXPECT_EQ(out, "kept " + std::string(c.utf8));
    }
}

TEST(TextViews, EscapesWhatHtmlGivesAMeaning) {
    EXPECT_EQ(xml_text("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(xml_text("&amp; \u00f6"), "&amp;amp; \u00f6");
    std::string out = "<td>";
    append_html_text(out, "O'Brien <&> \"\x94\"\x01");
    EXPECT_EQ(out, "<td>O'Brien &lt;&amp;&gt; &quot;\u00f6&quot;\u263a");
}

}  // namespace
}  // namespace talvor
