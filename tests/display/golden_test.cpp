// The bytes of both display files against the stored fixtures (golden/README.md).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "display/display_cases.h"
#include "record/credits.h"

namespace talvor {
namespace {

using namespace testing;

// The fixtures were made with these credit texts; line 1 is compared with the credit
// segments masked on both sides, so that the credits can be reworded in one place.
constexpr std::string_view golden_credits[] = {"Caller statistics tool", "Written by the sysop team"};

std::string replace_first(std::string text, std::string_view what, std::string_view with) {
    std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

std::string mask_credits(std::string bytes, std::string_view first, std::string_view second) {
    std::size_t end = bytes.find("\r\n");
    std::string line = bytes.substr(0, end);
    line = replace_first(replace_first(line, first, "<first credit>"), second, "<second credit>");
    return line + bytes.substr(end);
}

std::set<std::string> names_in(const temp_dir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(DisplayFiles, MatchTheGoldenFiles) {
    for (const golden_case& c : golden_cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        write_displays(c.stats(), dir / "BULLETIN");
        // The two files and nothing else.
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"BULLETIN.BBS", "BULLETIN.CLR"}));
        for (const char* extension : {".BBS", ".CLR"}) {
            SCOPED_TRACE(extension);
            const std::string written = read_file(dir / ("BULLETIN" + std::string(extension)));
            const std::string expected = golden(c.name + std::string(extension));
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(mask_credits(written, credit_first, credit_second),
                      mask_credits(expected, golden_credits[0], golden_credits[1]));
        }
    }
}

TEST(DisplayFiles, BannerCarriesTheCredits) {
    temp_dir dir;
    write_displays(sample_stats(), dir / "B");
    const std::string first(credit_first), second(credit_second);
    EXPECT_EQ(file_lines(read_file(dir / "B.BBS"))[0],
              "TALVOR v1.2 \xFE " + first + " \xFE " + second);
    EXPECT_EQ(file_lines(read_file(dir / "B.CLR"))[0],
              "\x1b[1;36mTALVOR v1.2 \x1b[1;37m\xFE \x1b[1;36m" + first + " \x1b[1;37m\xFE \x1b[1;36m" +
                  second + "\x1b[0m");
}

// Counts drawn at random, small and large, negative and positive, with any day span.
call_stats random_stats(std::mt19937& random) {
    std::uniform_int_distribution<int> digits(0, 10);
    auto count = [&] {
        std::int64_t limit = 1;
        for (int d = digits(random); d > 0; --d) limit *= 10;
        std::uniform_int_distribution<std::int64_t> pick(-limit / 2, limit);
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(pick(random), INT32_MIN, INT32_MAX));
    };
    call_stats s;
    for (std::int32_t& counter : s.counts.values) counter = count();  // every counter of the record
    std::uniform_int_distribution<std::uint32_t> rate;
    for (rate_class* r : {&s.rate_1200, &s.rate_2400, &s.rate_9600, &s.rate_14400})
        set_rates(*r, rate(random) >> digits(random) * 3, rate(random) >> digits(random) * 3);
    s.first_date.assign("02-28-92");
    s.first_time.assign("1:2:3");
    s.last_date.assign("3/1/1992");
    s.last_time.assign("23:59:59");
    s.top_door_sentence.assign("Most Used Door: Door " + std::to_string(count()));
    do s.day_span = count(); while (s.day_span == 0);
    return s;
}

// With the colour sequences removed, lines 2 to 22 of both files are the same, and line
// 2 is so byte for byte; each file has 21 line ends and no other carriage return or line
// feed, and the ANSI file ends with its reset.
TEST(DisplayFiles, PlainAndAnsiAgree) {
    std::vector<call_stats> cases;
    for (const golden_case& c : golden_cases) cases.push_back(c.stats());
    std::mt19937 random(1993);
    for (int i = 0; i < 20; ++i) cases.push_back(random_stats(random));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ", callers " + std::to_string(cases[i].counts[counter::callers]));
        temp_dir dir;
        write_displays(cases[i], dir / "B");
        const std::string plain = read_file(dir / "B.BBS");
        const std::string ansi = read_file(dir / "B.CLR");
        for (const std::string* file : {&plain, &ansi}) {
            std::vector<std::string> lines = file_lines(*file);
            ASSERT_EQ(lines.size(), 22u);
            for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        }
        EXPECT_EQ(plain.back(), '\xC4');
        EXPECT_EQ(ansi.substr(ansi.size() - 5), "\xC4\x1b[0m");
        EXPECT_EQ(plain.find('\x1b'), std::string::npos);

        const std::vector<std::string> plain_lines = file_lines(plain);
        const std::vector<std::string> ansi_lines = file_lines(ansi);
        EXPECT_EQ(ansi_lines[1], plain_lines[1]);
        for (std::size_t n = 1; n < 22; ++n)
            EXPECT_EQ(without_escapes(ansi_lines[n]), plain_lines[n]) << "line " << n + 1;
        EXPECT_EQ(without_escapes(ansi_lines[0]), plain_lines[0]);
    }
}

}  // namespace
}  // namespace talvor
