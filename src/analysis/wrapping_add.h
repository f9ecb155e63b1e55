// Counts are 32-bit numbers that wrap like two's-complement ones, as counting one line at
// a time wraps them: sums and distances of counts are taken modulo 2^32.
#pragma once

#include <cstdint>

namespace talvor {

constexpr std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// How many steps of one take `from` up to `to`.
constexpr std::uint32_t wrapping_distance(std::int32_t from, std::int32_t to) {
    return static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from);
}

}  // namespace talvor
