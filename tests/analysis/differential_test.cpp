// The fast analysis against the plain reference over many random lines and lines
// crowded with near misses (seeded): equal in every field of the record after every
// line. (The screen painted from the record is held against the reference's screen by
// the read-loop test of the driver.)
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/line_copies.h"
#include "analysis/phrase_finder.h"
#include "analysis/phrase_rules.h"
#include "reference_analysis.h"
#include "stats_fields.h"

namespace talvor {
namespace {

using testing::exact_copy;
using testing::padded_copy;

const char* const phrases[] = {
    "CALLER #", " called at ", "LOCAL LOG ON", "at 300 baud", "at 1200 baud", "at 2400 baud", "at 4800 baud",
    "at 9600 baud", "at 12000 baud", "at 14400 baud", "at 16800 baud", "at 19200 baud", "at 38400 baud",
    "at 300 bps", "at 1200 bps", "at 2400 bps", "at 4800 bps", "at 9600 bps", "at 12000 bps", "at 14400 bps",
    "at 16800 bps", "at 19200 bps", "at 38400 bps", "using Node 1", "using Node 2", "using Node 3",
    "using Node 4", "using Node 5", "using Node 6", "using Node 7", "using Node 8", "Message deleted",
    "External file transfer", "Downloaded", "Error Correction Connection", "ANSI Color Graphics Selected",
    "Incorrect password", "Executed Door", "msg entered", "Bulletin No.", "Uploaded", "Improper return from door",
    "Requested CHAT", "NEW USER ADDED", "Comment left for Sysop", "Changed phone number", "Changed password",
    "Entered node chat", "No activity log off", "LAKOTA used", "began SFMail", "Opened DOOR JetMail",
    "Executed Door A", "Executed Door B", "Executed Door C", "Executed Door D", "Executed Door E",
    "Executed Door F", "Executed Door H", "Executed Door I", "Executed Door J", "Executed Door K",
    "Executed Door L", "Executed Door M", "Executed Door N", "Executed Door O", "Executed Door P",
    "Executed Door R", "Executed Door S", "Executed Door T", "Executed Door U", "Executed Door V",
    "Executed Door W", "Executed Door X", "Executed Door Y", "Executed Door Z",
};
// Bit r of the matches is rule r: the list is the rule table's phrases, in its order.
constexpr int phrase_total = static_cast<int>(std::size(phrases));
static_assert(phrase_total == phrase_count);

// Random lines built from phrases, pieces of phrases, phrases with one byte changed,
// the captured fields and transfer lines, and arbitrary bytes. Like the lines the
// reader delivers: no NUL, no line feed, no carriage return.
struct line_maker {
    std::mt19937 rng;
    explicit line_maker(unsigned seed) : rng(seed) {}

    int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

    char any_byte() {
        for (;;) {
            const auto c = static_cast<char>(1 + pick(255));
            if (c != '\n' && c != '\r') return c;
        }
    }

    std::string near_miss(std::string p) {
        switch (pick(6)) {
        case 0: return p.substr(0, static_cast<std::size_t>(pick(static_cast<int>(p.size()))));  // cut short
        case 1: return p.substr(static_cast<std::size_t>(1 + pick(static_cast<int>(p.size()) - 1)));  // front cut
        case 2: {  // one letter in the other case
            const auto i = static_cast<std::size_t>(pick(static_cast<int>(p.size())));
            if (std::isalpha(static_cast<unsigned char>(p[i])))
                p[i] = static_cast<char>(p[i] ^ 0x20);
            return p;
        }
        case 3: {  // one byte changed
            p[static_cast<std::size_t>(pick(static_cast<int>(p.size())))] = any_byte();
            return p;
        }
        case 4: {  // one byte more
            p.insert(static_cast<std::size_t>(pick(static_cast<int>(p.size()) + 1)), 1, any_byte());
            return p;
        }
        default: {  // a digit in a speed or node changed, or the door letter
            for (char& c : p)
                if (std::isdigit(static_cast<unsigned char>(c)) && pick(2)) c = static_cast<char>('0' + pick(10));
            if (p.rfind("Executed Door ", 0) == 0 && p.size() == 15) p[14] = static_cast<char>('A' + pick(26));
            return p;
        }
        }
    }

    std::string piece() {
        const std::string p = phrases[pick(phrase_total)];
        switch (pick(12)) {
        case 0: case 1: case 2: return p;
        case 3: case 4: case 5: return near_miss(p);
        case 6: return "#" + std::to_string(pick(100000));
        case 7: return std::string(" called at ") + "1" + std::to_string(pick(10)) + ":0" + std::to_string(pick(10)) +
                       ":00 on 0" + std::to_string(1 + pick(9)) + "-" + std::to_string(10 + pick(20)) + "-9" +
                       std::to_string(pick(10));
        case 8: return "bps" + std::string(1, any_byte()) + std::to_string(pick(6000) - 1000);
        case 9: return std::string("at ") + std::to_string(pick(40000)) + (pick(2) ? " baud" : " bps");
        case 10: {
            std::string bytes;
            for (int n = pick(12); n > 0; --n) bytes += any_byte();
            return bytes;
        }
        default: return std::string(static_cast<std::size_t>(pick(5)), ' ');
        }
    }

    std::string line() {
        std::string text;
        const int start = pick(10);
        if (start < 4) text = std::string(1, "ZEze"[start]) + " ";
        for (int n = 1 + pick(7); n > 0; --n) text += piece();
        const std::size_t limit = pick(20) == 0 ? 300 : 95;
        return text.substr(0, std::min(text.size(), static_cast<std::size_t>(pick(static_cast<int>(limit) + 1))));
    }
};

// The phrases of a line found the plain way.
phrase_matches plain_matches(const std::string& line) {
    phrase_matches m;
    for (int r = 0; r < phrase_total; ++r)
        if (line.find(phrases[r]) != std::string::npos) m.add(r);
    const std::size_t at = line.find(" called at ");
    if (at != std::string::npos) m.called_at = static_cast<int>(at);
    const std::size_t bps = line.find("bps");
    if (bps != std::string::npos) m.first_bps = static_cast<int>(bps);
    if (line.find(" baud") != std::string::npos || line.find(" bps") != std::string::npos)
        m.high |= std::uint64_t{1} << (speed_word_bit - 64);
    return m;
}

TEST(differential, the_finders_find_what_the_plain_search_finds) {
    line_maker make(1);
    for (int i = 0; i < 300000; ++i) {
        const std::string text = make.line();
        const exact_copy copy(text);
        const std::string_view line = copy.view;
        const phrase_matches expected = plain_matches(text);
        ASSERT_EQ(find_phrases_portable(line), expected) << "line [" << line << "]";
        ASSERT_EQ(find_phrases(line), expected) << "line [" << line << "]";
        ASSERT_EQ(find_phrases_padded(padded_copy(text).view), expected) << "line [" << line << "]";
    }
}

// Lines whose phrases stand at every place, up to both ends: the wide finder tests a
// line 32 positions a round and must miss no position and invent none.
TEST(differential, phrases_are_found_at_every_position_of_lines_of_every_length) {
    for (const char* phrase : phrases) {
        const std::string p = phrase;
        for (std::size_t size = p.size(); size <= 100; ++size)
            for (std::size_t at = 0; at + p.size() <= size; ++at) {
                std::string text(size, '.');
                text.replace(at, p.size(), p);
                const exact_copy copy(text);
                const phrase_matches expected = plain_matches(text);
                ASSERT_EQ(find_phrases(copy.view), expected) << "line [" << text << "]";
                ASSERT_EQ(find_phrases_portable(copy.view), expected) << "line [" << text << "]";
                ASSERT_EQ(find_phrases_padded(padded_copy(text).view), expected) << "line [" << text << "]";
            }
    }
}

// The speed word's bit, set by every pass: where " baud" or " bps" stands, whatever
// stands before it, with or without a rule, and nowhere else; past the length the wide
// passes take in one round and past the length copied for them.
TEST(differential, the_speed_word_is_marked_where_baud_or_bps_follows_a_blank) {
    const std::string far(200, '.');
    const struct {
        std::string line;
        bool marked;
    } cases[] = {
        {"Connected at 28800 baud", true},   {"Connected at 057600 bps using Node 2", true},
        {"Connected at 2400 baud", true},    {" bps", true},
        {" baud", true},                     {"Zmodem 7200 bps: 687 cps", true},
        {"Connected at 9600 bau", false},    {"Connected at 9600 bp", false},
        {"at 9600baud, 9600bps", false},     {"at 9600 BAUD or Bps", false},
        {"baud", false},                     {"bps", false},
        {"", false},                         {far + " baud", true},
        {far + " bau", false},               {far + "bps bps", true},
        {far.substr(0, 60) + " bps", true},  {far.substr(0, 61) + " bau", false},
    };
    for (const auto& c : cases) {
        const exact_copy copy(c.line);
        const padded_copy padded(c.line);
        const phrase_matches found[] = {find_phrases(copy.view), find_phrases_portable(copy.view),
                                        find_phrases_padded(padded.view)};
        for (const phrase_matches& m : found) {
            EXPECT_EQ((m.high >> (speed_word_bit - 64) & 1) != 0, c.marked) << "line [" << c.line << "]";
            EXPECT_EQ(m, plain_matches(c.line)) << "line [" << c.line << "]";
        }
    }
}

// The fast analysis (count_line on exact copies, and count_padded_line on padded ones, as
// the read loop calls it) against the plain one. `start`: the value every counter of the
// records starts from.
void run_both(unsigned seed, int count, bool crowded, std::int32_t start = 0) {
    line_maker make(seed);
    console plain_con;
    call_stats fast, padded, plain;
    for (const phrase_rule& rule : phrase_rules)
        if (rule.phrase != " called at ")
            fast.counts[rule.counter] = padded.counts[rule.counter] = plain.counts[rule.counter] = start;
    for (int i = 0; i < count; ++i) {
        std::string line = make.line();
        if (crowded)  // a line made only of phrases and their near misses
            for (line.clear(); line.size() < 80;) line += make.pick(2) ? make.near_miss(phrases[make.pick(phrase_total)]) : phrases[make.pick(phrase_total)];
        if (line.size() > 95 && make.pick(2)) line.resize(95);
        const exact_copy copy(line);
        count_line(fast, copy.view);
        const padded_copy padded_line(line);
        count_padded_line(padded, padded_line.view);
        reference::scan_line(plain_con, plain, line);
        reference::sample_rate(plain_con, plain, line);
        reference::show_daily_averages(plain_con, plain);
        // The reference works the span out after every line, 1 where it is 0.
        call_stats fast_seen = fast, padded_seen = padded;
        fast_seen.day_span = fast.day_span == 0 ? 1 : fast.day_span;
        padded_seen.day_span = padded.day_span == 0 ? 1 : padded.day_span;
        ASSERT_EQ(testing::all_fields(fast_seen), testing::all_fields(plain)) << "line " << i << " [" << line << "]";
        ASSERT_EQ(testing::all_fields(padded_seen), testing::all_fields(plain)) << "line " << i << " [" << line << "]";
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(differential, random_lines_give_the_same_record) { run_both(76, 60000, false); }

TEST(differential, lines_crowded_with_near_misses_give_the_same_record) { run_both(1993, 20000, true); }

// Counters that pass from four digits to five, from five to six (as wide as their cells)
// and on, and that wrap from the largest 32-bit number to the smallest.
TEST(differential, counters_near_their_longer_numbers_and_the_wrap_give_the_same_record) {
    for (const std::int32_t start : {9'990, 99'950, 999'990, 9'999'990, 2'147'483'600, -1'000'000'010}) {
        SCOPED_TRACE(start);
        run_both(static_cast<unsigned>(start), 3000, true, start);
    }
}

}  // namespace
}  // namespace talvor
