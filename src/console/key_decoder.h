// Turning the bytes a terminal sends for a key into the codes a PC keyboard delivers:
// a plain byte is itself; a function or cursor key (CSI and SS3 escape sequences,
// "ESC [ 1 ~" family included) is 0 followed by its PC scan code; a lone ESC is 27; a
// character of several UTF-8 bytes is one key, its code page 437 byte (or '?' where the
// code page has none).
#pragma once

#include <cstdint>
#include <string_view>

namespace talvor {

struct decoded_key {
    int length = 0;  // bytes taken; 0: the bytes are the start of an unfinished sequence
    int count = 0;   // codes delivered: 1 or 2, or 0 for an unknown sequence (swallowed)
    std::uint8_t codes[2]{};
};

// Decodes the key at the start of `bytes` (not empty). `complete`: no more bytes are
// coming, so an unfinished sequence is a lone ESC and its other bytes are keys of
// their own.
decoded_key decode_key(std::string_view bytes, bool complete);

// PC scan codes of the keys that arrive as two codes.
namespace scan_code {
inline constexpr std::uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65,
                              f8 = 66, f9 = 67, f10 = 68, f11 = 133, f12 = 134;
inline constexpr std::uint8_t home = 71, up = 72, page_up = 73, left = 75, right = 77, end = 79,
                              down = 80, page_down = 81, insert = 82, del = 83;
}  // namespace scan_code

}  // namespace talvor
