// The report's word search (sixteen or eight bytes a step, the last step ending at the
// line's end, a line shorter than a step copied) against the plain search, on lines in
// blocks of exactly their size: random lines of every length made of the words' pieces,
// and the words at every place of lines of every length up to a few steps.
#include "analysis/line_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/line_copies.h"

namespace talvor {
namespace {

using testing::exact_copy;

std::vector<std::string> speeds_found(std::string_view line) {
    std::vector<std::string> speeds;
    line_words::each_speed(line, [&](std::string_view speed) { speeds.emplace_back(speed); });
    return speeds;
}

// Every number between "at " and " baud" or " bps", the plain way.
std::vector<std::string> plain_speeds(const std::string& line) {
    std::vector<std::string> speeds;
    for (std::size_t at = 1; at < line.size(); ++at) {
        if (line[at - 1] != ' ' || (line.compare(at, 4, "baud") != 0 && line.compare(at, 3, "bps") != 0)) continue;
        std::size_t from = at - 1;
        while (from > 0 && line[from - 1] >= '0' && line[from - 1] <= '9') --from;
        if (from < at - 1 && from >= 3 && line.compare(from - 3, 3, "at ") == 0)
            speeds.push_back(line.substr(from, at - 1 - from));
    }
    return speeds;
}

// The first word after the phrase, up to a blank; "" where there is none (or no phrase).
std::string found_word(std::string_view line, std::string_view phrase) {
    std::string_view word;
    return line_words::word_after(line, phrase, word) ? std::string(word) : std::string();
}

std::string plain_word(const std::string& line, const std::string& phrase) {
    const std::size_t at = line.find(phrase);
    if (at == std::string::npos) return "";
    const std::size_t from = at + phrase.size();
    return line.substr(from, line.find(' ', from) - from);
}

void expect_all_the_same(const std::string& text) {
    const exact_copy copy(text);
    EXPECT_EQ(speeds_found(copy.view), plain_speeds(text)) << "line [" << text << "]";
    for (const char* phrase : {"Downloaded ", "Uploaded "})
        EXPECT_EQ(found_word(copy.view, phrase), plain_word(text, phrase)) << "line [" << text << "]";
}

TEST(LineWords, RandomLinesOfThePiecesOfTheWords) {
    const char* const pieces[] = {"at ",  "at",   " ",    "9600", "0",   "28800", " baud", " bps", "baud", "bps",
                                  "bau",  "bp",   "b",    "ps",   "a",   "t",     "Downloaded ", "Uploaded ",
                                  "FILE.ZIP", "\xE1", "\x01", "Zmodem ", ": 687 cps", "x"};
    std::mt19937 rng(24);
    for (int i = 0; i < 100000; ++i) {
        std::string text;
        const std::size_t limit = rng() % 20 == 0 ? 300 : rng() % 40;
        while (text.size() < limit) text += pieces[rng() % std::size(pieces)];
        text.resize(rng() % (limit + 1));
        expect_all_the_same(text);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(LineWords, WordsAtEveryPlaceOfLinesOfEveryLength) {
    for (const std::string word : {"at 28800 baud", "at 057600 bps", "at 1 bps at 2 baud", "bps", "Downloaded A.ZIP",
                                   "Uploaded B", "Downloaded "})
        for (std::size_t size = word.size(); size <= 70; ++size)
            for (std::size_t at = 0; at + word.size() <= size; ++at)
                for (const char fill : {'.', ' '}) {
                    std::string text(size, fill);
                    text.replace(at, word.size(), word);
                    expect_all_the_same(text);
                    if (::testing::Test::HasFailure()) return;
                }
}

}  // namespace
}  // namespace talvor
