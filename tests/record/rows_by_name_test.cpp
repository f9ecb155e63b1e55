// The flat table of rows by name: every name finds its own row however alike the names
// are (lengths around the eight-byte words the hash takes, bytes of every value, one
// byte apart), through growing, and tables compare equal whatever order the names came in.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "record/rows_by_name.h"

namespace talvor {
namespace {

std::vector<std::string> alike_names() {
    std::vector<std::string> names;
    for (std::size_t length = 0; length <= 25; ++length) {
        const std::string base(length, 'A');
        names.push_back(base);
        for (std::size_t at = 0; at < length; ++at)
            for (const char c : {'B', '\0', '\x80', '\xff', ' '}) {
                std::string other = base;
                other[at] = c;
                names.push_back(other);
            }
    }
    for (int n = 0; n < 5000; ++n) names.push_back("FILE" + std::to_string(n) + ".ZIP");
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TEST(RowsByName, EveryNameFindsItsOwnRow) {
    const std::vector<std::string> names = alike_names();
    rows_by_name<int> rows;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const auto [row, added] = rows.try_emplace(names[k]);
        ASSERT_TRUE(added) << k;
        row->second = static_cast<int>(k);
    }
    ASSERT_EQ(rows.size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        ASSERT_EQ(rows.at(names[k]), static_cast<int>(k)) << k;
        EXPECT_FALSE(rows.try_emplace(names[k]).second);
    }
    EXPECT_EQ(rows.size(), names.size());
    EXPECT_EQ(rows.count("AAAA\x01"), 0u);
    EXPECT_EQ(rows.find(std::string(26, 'A')), rows.end());

    // The hash sets apart names that differ in one byte, in every place of the word.
    std::set<std::size_t> hashes;
    for (const std::string& name : names) hashes.insert(rows_by_name<int>::hash(name));
    EXPECT_EQ(hashes.size(), names.size());
}

TEST(RowsByName, TablesOfTheSameRowsAreEqualInAnyOrder) {
    std::vector<std::string> names = alike_names();
    rows_by_name<int> forward, shuffled;
    for (const std::string& name : names) forward[name] = static_cast<int>(name.size());
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    shuffled.reserve(names.size());
    for (const std::string& name : names) shuffled[name] = static_cast<int>(name.size());
    EXPECT_EQ(forward, shuffled);
    shuffled[names.front()] += 1;
    EXPECT_FALSE(forward == shuffled);
}

}  // namespace
}  // namespace talvor
