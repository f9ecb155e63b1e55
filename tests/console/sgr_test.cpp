// Attributes to terminal colours: PC order to ANSI order, bright, background, blink,
// and only what changed from the colours already selected.
#include <gtest/gtest.h>

#include <string>

#include "console/sgr.h"

namespace talvor {
namespace {

// Starts from an empty string, so the result is exactly what append_sgr adds. The colours shown
// stay an int because unknown_attribute is passed there as well as attribute bytes.
std::string sgr(int shown, int wanted) {
    std::string out;
    append_sgr(out, shown, static_cast<std::uint8_t>(wanted));
    return out;
}

// The two orders differ by swapping bit 0 with bit 2: blue 1 becomes 4 and brown 6 becomes 3,
// while 0, 2, 5 and 7 stay.
TEST(Sgr, PcColoursInAnsiOrder) {
    // PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey.
    const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(ansi_colour(pc), ansi[pc]) << pc;
}

// The leading 0 resets everything, so an attribute without blink needs no 25. In 0xfc the low four
// bits, 12, are bright red (91), the next three, 7, the background (47), and the top bit adds 5.
TEST(Sgr, FromUnknownColoursEverythingIsExplicit) {
    const struct {
        int attr;
        const char* expected;
    } cases[] = {
        {0x07, "\x1b[0;37;40m"},    {0x00, "\x1b[0;30;40m"},    {0x08, "\x1b[0;90;40m"},
        {0x09, "\x1b[0;94;40m"},    {0x0a, "\x1b[0;92;40m"},    {0x0b, "\x1b[0;96;40m"},
        {0x0c, "\x1b[0;91;40m"},    {0x0d, "\x1b[0;95;40m"},    {0x0e, "\x1b[0;93;40m"},
        {0x0f, "\x1b[0;97;40m"},    {0x01, "\x1b[0;34;40m"},    {0x04, "\x1b[0;31;40m"},
        {0x06, "\x1b[0;33;40m"},    {0x1f, "\x1b[0;97;44m"},    {0x4e, "\x1b[0;93;41m"},
        {0x70, "\x1b[0;30;47m"},    {0x87, "\x1b[0;37;40;5m"},  {0xfc, "\x1b[0;91;47;5m"},
    };
    for (auto c : cases) EXPECT_EQ(sgr(unknown_attribute, c.attr), c.expected) << "attribute " << c.attr;
}

// No reset here, since that would drop the parts left out as unchanged. From 0x8c to 0x0a the
// background stays 0 and is not sent, leaving 92 and 25.
TEST(Sgr, OnlyWhatChanged) {
    const struct {
        int shown, wanted;
        const char* expected;
    } cases[] = {
        {0x07, 0x07, ""},
        {0x07, 0x0e, "\x1b[93m"},
        {0x0e, 0x06, "\x1b[33m"},
        {0x07, 0x17, "\x1b[44m"},
        {0x07, 0x1f, "\x1b[97;44m"},
        {0x07, 0x87, "\x1b[5m"},
        {0x87, 0x07, "\x1b[25m"},
        {0x8c, 0x0a, "\x1b[92;25m"},
        {0x17, 0x8f, "\x1b[97;40;5m"},
    };
    for (auto c : cases) EXPECT_EQ(sgr(c.shown, c.wanted), c.expected) << c.shown << " -> " << c.wanted;
}

}  // namespace
}  // namespace talvor
