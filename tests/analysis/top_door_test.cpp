// The most used door: ties go to the later letter.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis/top_door.h"

namespace talvor {
namespace {

// Fills a record with door counts, runs pick_top_door and checks the chosen letter, its count and
// the sentence built from both. Letters not listed in a row keep the count 0 and still compete, so
// with no count above 0 the last of those zeros, Z, wins; this also happens when A, B and C are
// negative.
TEST(pick_top_door, names_the_most_used_door_and_the_later_letter_on_a_tie) {
    struct door_case {
        std::map<char, std::int32_t> runs;
        const char* letter;
        std::int32_t count;
    };
    const door_case cases[] = {
        {{}, "Z", 0},
        {{{'A', 5}, {'B', 5}}, "B", 5},
        {{{'K', 7}, {'P', 7}, {'A', 6}, {'Z', 6}}, "P", 7},
        {{{'A', 3}}, "A", 3},
        {{{'A', 3}, {'B', 2}}, "A", 3},
        {{{'B', 3}, {'A', 2}}, "B", 3},
        {{{'Y', 9}, {'Z', 8}}, "Y", 9},
        {{{'C', 40000}, {'D', 39999}}, "C", 40000},
        {{{'A', -5}, {'B', -6}, {'C', -1}}, "Z", 0},
        {{{'A', 1}, {'B', 1}, {'C', 1}, {'D', 1}, {'E', 1}, {'F', 1}, {'H', 1}, {'I', 1}, {'J', 1},
          {'K', 1}, {'L', 1}, {'M', 1}, {'N', 1}, {'O', 1}, {'P', 1}, {'R', 1}, {'S', 1}, {'T', 1},
          {'U', 1}, {'V', 1}, {'W', 1}, {'X', 1}, {'Y', 1}, {'Z', 0}},
         "Y", 1},
    };
    for (const door_case& c : cases) {
        call_stats stats;
        std::string trace;
        for (const auto& [letter, runs] : c.runs) {
            // The record is indexed by position in door_letters, not by letter, so the position is
            // searched for first. A letter without a position there would set nothing.
            for (std::size_t k = 0; k < door_letters.size(); ++k)
                if (door_letters[k] == letter) stats.counts[door_counter(k)] = runs;
            trace += std::string(1, letter) + "=" + std::to_string(runs) + " ";
        }
        SCOPED_TRACE(trace);
        pick_top_door(stats);
        EXPECT_EQ(stats.top_door.view(), c.letter);
        EXPECT_EQ(stats.top_door_runs, c.count);
        // The sentence must agree with the two fields, as in "Most Used Door: Door P, 7 uses!",
        // and keeps "uses" for a count of 1.
        EXPECT_EQ(stats.top_door_sentence.view(),
                  "Most Used Door: Door " + std::string(c.letter) + ", " + std::to_string(c.count) + " uses!");
    }
}

}  // namespace
}  // namespace talvor
