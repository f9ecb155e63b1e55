// --anonymous's pseudonyms: every caller renamed "caller N", the numbers 1 to the count
// each once, the rows kept, and the numbers telling nothing of the names.
#include "analysis/report_pseudonyms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace talvor {
namespace {

// Callers "name 000" to "name 199", in name order, caller k with k + 1 calls: a row tells
// its caller apart, so that the tests can follow each through its renaming.
report_series callers_in_order(std::size_t n) {
    report_series s;
    for (std::size_t k = 0; k < n; ++k) {
        char name[32];  // room for any size_t, as the compiler checks
        std::snprintf(name, sizeof name, "name %03zu", k);
        caller_row& row = s.callers[name];
        row.calls = static_cast<std::uint32_t>(k + 1);
        row.days = {static_cast<report_day>(k)};
        row.nodes = static_cast<std::uint16_t>(k);
    }
    return s;
}

// The number each caller got, by its place in the table (name order here).
std::vector<std::uint32_t> numbers_of(const report_series& s) {
    std::vector<std::uint32_t> numbers(s.callers.size());
    for (const auto& [name, row] : s.callers) {
        EXPECT_EQ(name.rfind("caller ", 0), 0u) << name;
        const std::uint32_t number = static_cast<std::uint32_t>(std::stoul(name.substr(7)));
        EXPECT_EQ(name, "caller " + std::to_string(number)) << "no leading zeros, nothing after";
        numbers.at(row.calls - 1) = number;
        EXPECT_EQ(row.days, std::vector<report_day>{static_cast<report_day>(row.calls - 1)}) << name;
        EXPECT_EQ(row.nodes, row.calls - 1) << name;
    }
    return numbers;
}

TEST(ReportPseudonyms, EveryCallerANumberOnceItsRowKept) {
    for (const std::size_t n : {0u, 1u, 2u, 200u}) {
        SCOPED_TRACE(n);
        report_series s = callers_in_order(n);
        give_pseudonyms(s, 42);
        ASSERT_EQ(s.callers.size(), n);
        std::vector<std::uint32_t> numbers = numbers_of(s);
        std::sort(numbers.begin(), numbers.end());
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(numbers[k], k + 1);
        for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(s.callers.count("caller " + std::to_string(k + 1)), 1u);
    }
}

// The numbers are not the order of the names, nor the order they came in (the table's,
// here the same), nor their reverse; each seed deals them anew, and one seed always alike.
TEST(ReportPseudonyms, NumbersSayNothingOfTheNames) {
    std::vector<std::uint32_t> in_order(200), reversed(200);
    for (std::uint32_t k = 0; k < 200; ++k) {
        in_order[k] = k + 1;
        reversed[k] = 200 - k;
    }
    std::set<std::vector<std::uint32_t>> deals;
    for (const std::uint64_t seed : {0ull, 1ull, 2ull, 0x9e3779b97f4a7c15ull, ~0ull}) {
        report_series s = callers_in_order(200);
        give_pseudonyms(s, seed);
        const std::vector<std::uint32_t> numbers = numbers_of(s);
        EXPECT_NE(numbers, in_order) << seed;
        EXPECT_NE(numbers, reversed) << seed;
        // Not a shift either: the number after a name's is not its number plus one.
        std::size_t next = 0;
        for (std::size_t k = 1; k < numbers.size(); ++k) next += numbers[k] == numbers[k - 1] + 1;
        EXPECT_LT(next, 20u) << seed;
        deals.insert(numbers);
        report_series again = callers_in_order(200);
        give_pseudonyms(again, seed);
        EXPECT_EQ(numbers_of(again), numbers) << seed;
    }
    EXPECT_EQ(deals.size(), 5u);
}

}  // namespace
}  // namespace talvor
