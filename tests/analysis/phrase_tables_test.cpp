// The finder's families and tables derived from the rule table: every rule is spelt by
// exactly one family's stem and, where it has one, a tail that the tail tables find; a
// family without a chosen anchor gets one of its own; and the door row echo follows each
// rule's flag, wherever the rule stands in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "analysis/count_line.h"
#include "analysis/phrase_tables.h"

namespace talvor {
namespace {

using namespace phrase_search;

// The window a pass reads for a family's tail when `phrase` stands alone in a line: the
// 8 bytes from the stem's start + from, the bytes outside the phrase zeros.
std::uint64_t window_of(std::string_view phrase, std::size_t stem_at, int from) {
    std::uint64_t window = 0;
    for (int i = 0; i < 8; ++i) {
        const long at = static_cast<long>(stem_at) + from + i;
        if (at >= 0 && at < static_cast<long>(phrase.size()))
            window |= std::uint64_t{static_cast<unsigned char>(phrase[static_cast<std::size_t>(at)])} << (8 * i);
    }
    return window;
}

TEST(phrase_tables, every_rule_is_one_familys_stem_or_one_of_its_tails) {
    for (std::size_t r = 0; r < phrase_rules.size(); ++r) {
        const phrase_rule& rule = phrase_rules[r];
        SCOPED_TRACE(std::string(rule.phrase));
        int family = -1;
        for (std::size_t f = 0; f < families.size(); ++f)
            if (families[f].stem == rule.stem()) {
                ASSERT_EQ(family, -1) << "two families with the stem [" << rule.stem() << "]";
                family = static_cast<int>(f);
            }
        ASSERT_GE(family, 0);
        const auto f = static_cast<std::size_t>(family);
        // The anchor stands in the stem, so that every occurrence of the phrase is a candidate.
        EXPECT_EQ(anchors[f].family, family);
        EXPECT_EQ(rule.stem().substr(static_cast<std::size_t>(anchors[f].offset), 3), anchors[f].text);

        const bool has_tail = rule.tail_before + rule.tail_after > 0;
        if (!has_tail) {
            EXPECT_EQ(families[f].rule, static_cast<int>(r));
            continue;
        }
        EXPECT_NE(families[f].rule, static_cast<int>(r));
        // The tail the pass looks up for the phrase alone is this rule's, and it matches.
        const family_tail ft = family_tail_of(family);
        ASSERT_NE(ft.table, 0);
        const std::uint64_t window = window_of(rule.phrase, rule.tail_before, ft.tail.from);
        const tail_entry& t = tail_for(ft, window);
        EXPECT_EQ(window & t.mask, t.expect);
        EXPECT_EQ(t.low_bit, r < 64 ? std::uint64_t{1} << r : 0);
        EXPECT_EQ(t.high_bit, r >= 64 ? std::uint64_t{1} << (r - 64) : 0);
    }
}

// A family left out of the chosen anchors (a phrase added to the rule table alone) gets
// the first three bytes of its stem that no other anchor has; the others keep theirs.
TEST(phrase_tables, a_family_without_a_chosen_anchor_gets_bytes_no_other_anchor_has) {
    struct extra_case {
        const char* stem;
        const char* bytes;
        int offset;
    };
    const extra_case cases[] = {
        {"Scanned new mail", "Sca", 0},
        {"Doorbell rang", "oor", 1},  // "Doo" is the anchor of "Executed Door"
        {"R #del", " #d", 1},         // "R #" of "CALLER #"
    };
    for (const extra_case& c : cases) {
        SCOPED_TRACE(c.stem);
        std::array<phrase_family, families.size() + 1> with_extra{};
        std::copy(families.begin(), families.end(), with_extra.begin());
        with_extra.back().stem = c.stem;
        const auto made = choose_anchors(with_extra);
        for (std::size_t f = 0; f < families.size(); ++f) {
            EXPECT_EQ(made[f].text, anchors[f].text);
            EXPECT_EQ(made[f].offset, anchors[f].offset);
        }
        EXPECT_EQ(made.back().text, c.bytes);
        EXPECT_EQ(made.back().offset, c.offset);
        EXPECT_EQ(made.back().family, static_cast<int>(families.size()));
        EXPECT_EQ(made.back().bucket, bucket_count - 1);
    }
}

// The rules echoed on the door row are those whose flag says so: a rule after the door
// rules, or among them, is echoed or not by its own flag, in either word of the bits.
TEST(phrase_tables, the_door_row_follows_each_rules_flag_not_its_place) {
    struct flag_case {
        const char* name;
        std::array<bool, 70> door_row;
        std::array<std::uint64_t, 2> bits;
    };
    auto flags = [](std::initializer_list<int> doors) {
        std::array<bool, 70> f{};
        for (int d : doors) f[static_cast<std::size_t>(d)] = true;
        return f;
    };
    const flag_case cases[] = {
        {"doors then a plain rule", flags({60, 61, 62}), {0x7ull << 60, 0}},
        {"doors across both words, a plain rule after", flags({62, 63, 64, 65}), {0x3ull << 62, 0x3}},
        {"a plain rule between doors", flags({10, 12}), {0x5ull << 10, 0}},
        {"a last door after plain rules", flags({69}), {0, 1ull << 5}},
        {"no doors", flags({}), {0, 0}},
    };
    for (const flag_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<phrase_rule, 70> rules{};
        for (std::size_t r = 0; r < rules.size(); ++r) rules[r] = {"x", counter::callers, speed_class::none, c.door_row[r]};
        EXPECT_EQ(rule_bits(rules, [](const phrase_rule& r) { return r.door_row; }), c.bits);
    }
}

// Each phrase of the table alone in a line: the door row is asked for exactly when the
// rule says so, and traces are left only by those rules and the two captured ones.
TEST(phrase_tables, a_line_asks_for_the_door_row_by_its_rules_flag) {
    for (std::size_t r = 0; r < phrase_rules.size(); ++r) {
        const phrase_rule& rule = phrase_rules[r];
        SCOPED_TRACE(std::string(rule.phrase));
        call_stats fresh;
        const rules_acted acted = count_line(fresh, "xx " + std::string(rule.phrase) + " yy");
        EXPECT_EQ(changes_of(acted).door_line, rule.door_row);
        const bool captured = static_cast<int>(r) == caller_rule || static_cast<int>(r) == call_time_rule;
        EXPECT_EQ(leaves_traces(acted), rule.door_row || captured);
    }
}

}  // namespace
}  // namespace talvor
