// A run's token, which tells its temporary names from another run's: eight random bytes
// as letters and digits, or where the system gave none, the clock and the process mixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvor {

inline constexpr std::size_t token_bytes = 8;

inline std::string token_text(const unsigned char* random, std::uint64_t now_ms, std::uint64_t process) {
    unsigned char bytes[token_bytes] = {};
    if (random != nullptr) {
        for (std::size_t i = 0; i < token_bytes; ++i) bytes[i] = random[i];
    } else {
        std::uint64_t mix = now_ms * 0x9E3779B97F4A7C15ull ^ process << 20;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(mix >>= 7);
    }
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string text;
    for (unsigned char b : bytes) text += alphabet[b % 36];
    return text;
}

}  // namespace talvor
