// Names from outside in the reasons on standard error: quoted the way GNU tools quote in
// their shell-escape-always style, so that no byte a terminal acts on gets through. The
// expected forms are those of GNU ls 9.1 (--quoting-style=shell-escape-always, C.UTF-8)
// for files of these names, except where a row says otherwise.
#include "record/quoting.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "driver/reason.h"
#include "driver/usage.h"

namespace talvor {
namespace {

using namespace std::string_view_literals;

TEST(QuotedName, QuotesAndEscapesAsGnuToolsDo) {
    struct example {
        std::string_view name;
        std::string_view quoted;
    } examples[] = {
        // Shown as they are, in single quotes: nothing is special inside them.
        {"plain", "'plain'"},
        {"", "''"},
        {"sp ace!$`\"*?", "'sp ace!$`\"*?'"},
        {"back\\slash", "'back\\slash'"},
        {"a\\\n", "'a\\'$'\\n'"},
        // A single quote: '\'' - or double quotes where nothing else would need them.
        {"it's", "\"it's\""},
        {"#it's", "\"#it's\""},
        {"@it's", "\"@it's\""},
        {"caf\xc3\xa9's", "\"caf\xc3\xa9's\""},
        {"a#it's", "'a#it'\\''s'"},
        {"it's?", "'it'\\''s?'"},
        {"{'}", "'{'\\''}'"},
        {"a'b\\", "'a'\\''b\\'"},
        {"a'\nb", "'a'\\'''$'\\n''b'"},
        // GNU ls 9.1 writes '''q'\'''$'\n' for this one, a stray '' in front.
        {"q'\n", "'q'\\'''$'\\n'"},
        // Controls go outside the quotes, a run of them in one $'...'.
        {"a\033]0;x\ab", "'a'$'\\033'']0;x'$'\\a''b'"},
        {"\033start", "''$'\\033''start'"},
        {"end\n", "'end'$'\\n'"},
        {"t\tb", "'t'$'\\t''b'"},
        {"\r\b\f\v", "''$'\\r\\b\\f\\v'"},
        {"x\001\002y", "'x'$'\\001\\002''y'"},
        {"x\177y", "'x'$'\\177''y'"},
        {"\0379", "''$'\\037''9'"},
        // NUL, which no file name holds: \0 even before a digit, as gnulib's quotearg writes it.
        {"a\0b"sv, "'a'$'\\0''b'"},
        {"\0" "1"sv, "''$'\\0''1'"},
        // Valid UTF-8 is shown, up to the largest two- and three-byte forms and the first of each.
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
        {"\xc2\xa0", "'\xc2\xa0'"},
        {"\xdf\xbf", "'\xdf\xbf'"},
        {"\xe0\xa0\x80", "'\xe0\xa0\x80'"},
        {"\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
        // C1 controls as UTF-8, byte by byte in octal.
        {"c1\xc2\x80\xc2\x9f", "'c1'$'\\302\\200\\302\\237'"},
        {"\xc2\x9b", "''$'\\302\\233'"},
        // Bytes that are no valid UTF-8: stray, cut off, overlong, surrogate, past U+10FFFF.
        {"\x9b", "''$'\\233'"},
        {"\x80" "bad", "''$'\\200''bad'"},
        {"trunc\xe2\x82", "'trunc'$'\\342\\202'"},
        {"trunc\xe2\x82" "x", "'trunc'$'\\342\\202''x'"},
        {"\xc0\xaf", "''$'\\300\\257'"},
        {"\xc1\xbf", "''$'\\301\\277'"},
        {"\xe0\x80\x80", "''$'\\340\\200\\200'"},
        {"\xf0\x80\x80\x80", "''$'\\360\\200\\200\\200'"},
        {"\xe0\x82\xa0", "''$'\\340\\202\\240'"},
        {"\xf0\x82\x82\xac", "''$'\\360\\202\\202\\254'"},
        {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
        {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
        {"\xf5\x80\x80\x80", "''$'\\365\\200\\200\\200'"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(std::string(e.quoted));
        EXPECT_EQ(quoted_name(e.name), e.quoted);
    }
}

// Whatever the bytes, the quoted form holds no C0 control, DEL nor C1 control: every
// one- and two-byte name, and each two-byte name behind a lead byte of a longer form.
TEST(QuotedName, NoControlGetsThrough) {
    const auto check = [](const std::string& name) {
        const std::string quoted = quoted_name(name);
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            const auto c = static_cast<unsigned char>(quoted[i]);
            const bool c1 = c == 0xc2 && i + 1 < quoted.size() && (static_cast<unsigned char>(quoted[i + 1]) & 0xe0) == 0x80;
            if (c < 0x20 || c == 0x7f || c1) {
                ADD_FAILURE() << "byte " << static_cast<int>(c) << " at " << i << " of " << quoted;
                return false;
            }
        }
        return true;
    };
    for (int a = 0; a < 256; ++a) {
        if (!check(std::string(1, static_cast<char>(a)))) return;
        for (int b = 0; b < 256; ++b) {
            if (!check({static_cast<char>(a), static_cast<char>(b)})) return;
            for (const char lead : {'\xe2', '\xf0'})
                if (!check({lead, static_cast<char>(a), static_cast<char>(b)})) return;
        }
    }
}

TEST(Reason, TheFileIsQuoted) {
    struct example {
        failure_reason reason;
        std::string text;
    } examples[] = {
        {{"cannot open", "/bbs/logs/CALLERS.LOG", ENOENT, {}},
         "talvor: cannot open '/bbs/logs/CALLERS.LOG': No such file or directory\n"},
        {{"cannot open", "logs/\033]0;pwned\a/CALLERS.LOG", ENOENT, {}},
         "talvor: cannot open 'logs/'$'\\033'']0;pwned'$'\\a''/CALLERS.LOG': No such file or directory\n"},
        {{"cannot open", "it's/CALLERS.LOG", 0, "not a regular file"},
         "talvor: cannot open \"it's/CALLERS.LOG\": not a regular file\n"},
        {{"missing log directory and output base name", {}, 0, {}, true},
         "talvor: missing log directory and output base name\n" + usage_hint()},
        {{}, ""},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(reason_text(e.reason), e.text);
    }
}

}  // namespace
}  // namespace talvor
