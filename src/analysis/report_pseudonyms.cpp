#include "analysis/report_pseudonyms.h"

#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace talvor {

namespace {

// splitmix64: a whole 64-bit seed spread over every number drawn from it.
std::uint64_t next_number(std::uint64_t& state) {
    std::uint64_t z = state += 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

// A number below `n` (n > 0), every one as likely: the draws that would favour the low
// ones are drawn again.
std::uint64_t below(std::uint64_t& state, std::uint64_t n) {
    const std::uint64_t unfair = -n % n;  // 2^64 mod n: the first draws past the last whole round
    for (;;)
        if (const std::uint64_t x = next_number(state); x >= unfair) return x % n;
}

}  // namespace

void give_pseudonyms(report_series& series, std::uint64_t seed) {
    // The numbers 1 to n shuffled (Fisher-Yates), then handed out in the table's order.
    std::vector<std::uint32_t> numbers(series.callers.size());
    std::iota(numbers.begin(), numbers.end(), 1u);
    std::uint64_t state = seed;
    for (std::size_t k = numbers.size(); k > 1; --k) std::swap(numbers[k - 1], numbers[below(state, k)]);
    rows_by_name<caller_row> renamed;
    renamed.reserve(numbers.size());
    std::size_t k = 0;
    for (auto& [name, row] : series.callers)
        renamed.try_emplace("caller " + std::to_string(numbers[k++])).first->second = std::move(row);
    series.callers = std::move(renamed);
}

}  // namespace talvor
