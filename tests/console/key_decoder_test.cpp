// Terminal key bytes to PC key codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace talvor {
namespace {

// Every code that the whole byte string decodes to, the input being complete.
std::vector<int> codes_of(const std::string& bytes) {
    std::vector<int> codes;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const decoded_key key = decode_key(rest, true);
        if (key.length <= 0) {
            codes.push_back(-1);
            break;
        }
        for (int i = 0; i < key.count; ++i) codes.push_back(key.codes[i]);
        rest.remove_prefix(static_cast<std::size_t>(key.length));
    }
    return codes;
}

std::string printable(const std::string& bytes) {
    std::string s;
    for (char c : bytes) s += c == '\x1b' ? std::string("ESC") : std::string(1, c);
    return s;
}

TEST(KeyDecoder, SequencesToKeyCodes) {
    const struct {
        std::string bytes;
        std::vector<int> codes;
    } cases[] = {
        {"p", {'p'}},
        {"P", {'P'}},
        {"\n", {10}},
        {"\x7f", {127}},
        {"\xe9", {0xe9}},
        {"\x1b", {27}},
        {"\x1b[A", {0, 72}},
        {"\x1b[B", {0, 80}},
        {"\x1b[C", {0, 77}},
        {"\x1b[D", {0, 75}},
        {"\x1bOA", {0, 72}},
        {"\x1bOB", {0, 80}},
        {"\x1bOC", {0, 77}},
        {"\x1bOD", {0, 75}},
        {"\x1b[H", {0, 71}},
        {"\x1b[F", {0, 79}},
        {"\x1bOH", {0, 71}},
        {"\x1bOF", {0, 79}},
        {"\x1b[1~", {0, 71}},
        {"\x1b[2~", {0, 82}},
        {"\x1b[3~", {0, 83}},
        {"\x1b[4~", {0, 79}},
        {"\x1b[5~", {0, 73}},
        {"\x1b[6~", {0, 81}},
        {"\x1b[7~", {0, 71}},
        {"\x1b[8~", {0, 79}},
        {"\x1bOP", {0, 59}},
        {"\x1bOQ", {0, 60}},
        {"\x1bOR", {0, 61}},
        {"\x1bOS", {0, 62}},
        {"\x1b[11~", {0, 59}},
        {"\x1b[12~", {0, 60}},
        {"\x1b[13~", {0, 61}},
        {"\x1b[14~", {0, 62}},
        {"\x1b[15~", {0, 63}},
        {"\x1b[17~", {0, 64}},
        {"\x1b[18~", {0, 65}},
        {"\x1b[19~", {0, 66}},
        {"\x1b[20~", {0, 67}},
        {"\x1b[21~", {0, 68}},
        {"\x1b[23~", {0, 133}},
        {"\x1b[24~", {0, 134}},
        {"\x1b[[A", {0, 59}},
        {"\x1b[[E", {0, 63}},
        {"\x1b[1;5A", {0, 72}},   // with a modifier: the key itself
        {"\x1b[1;2P", {0, 59}},
        {"\x1b[3;5~", {0, 83}},
        {"\x1b[A\x1b[B", {0, 72, 0, 80}},
        {"a\x1b[6~b", {'a', 0, 81, 'b'}},
        {"\x1b\x1b[A", {27, 0, 72}},  // ESC, then an arrow
        {"\x1bx", {27, 'x'}},          // ESC then a key of its own
        {"\x1b[", {27, '['}},          // nothing more came: a lone ESC, then '['
        {"\x1bO", {27, 'O'}},
        {"\x1b[99~", {}},             // unknown: swallowed whole
        {"\x1b[Z", {}},
        {"\x1b[2", {27, '[', '2'}},
    };
    for (const auto& c : cases) EXPECT_EQ(codes_of(c.bytes), c.codes) << printable(c.bytes);
}

// A character typed as several UTF-8 bytes is one key press: its code page 437 byte.
TEST(KeyDecoder, AUtf8CharacterIsOneKey) {
    const struct {
        std::string bytes;
        std::vector<int> codes;
    } cases[] = {
        {"\xc3\xa9", {0x82}},             // é
        {"\xc3\x89x", {0x90, 'x'}},       // É, then x
        {"\xe2\x96\x91", {0xb0}},         // ░
        {"\xe2\x82\xac", {'?'}},          // € is not in the code page
        {"\xf0\x9f\x98\x80", {'?'}},      // an emoji
        {"\xc3x", {0xc3, 'x'}},           // not UTF-8: the bytes as they are
        {"\xe9", {0xe9}},                 // a lone Latin-1 byte
        {"\xa9", {0xa9}},
    };
    for (const auto& c : cases) EXPECT_EQ(codes_of(c.bytes), c.codes) << printable(c.bytes);
    for (std::string start : {"\xc3", "\xe2\x96", "\xf0\x9f\x98"}) {
        EXPECT_EQ(decode_key(start, false).length, 0) << "the rest is on its way";
        EXPECT_EQ(decode_key(start, true).length, 1) << "nothing more came";
    }
}

TEST(KeyDecoder, AnUnfinishedSequenceWaitsForMoreBytes) {
    for (std::string bytes : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;5", "\x1b[[", "\x1b[24"}) {
        EXPECT_EQ(decode_key(bytes, false).length, 0) << printable(bytes);
        const decoded_key lone = decode_key(bytes, true);
        EXPECT_EQ(lone.length, 1) << printable(bytes);
        EXPECT_EQ(lone.count, 1);
        EXPECT_EQ(lone.codes[0], 27);
    }
    EXPECT_EQ(decode_key("\x1b[A", false).length, 3) << "a whole sequence needs no more";
    EXPECT_EQ(decode_key("x", false).length, 1);
}

TEST(KeyDecoder, AnOverlongSequenceIsALoneEscape) {
    const std::string bytes = "\x1b[" + std::string(40, '1');
    const decoded_key key = decode_key(bytes, false);
    EXPECT_EQ(key.length, 1);
    EXPECT_EQ(key.codes[0], 27);
}

}  // namespace
}  // namespace talvor
