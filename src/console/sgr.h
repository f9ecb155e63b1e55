// Text attributes as terminal colour selections (SGR). A PC attribute holds the
// foreground in bits 0-3 (bit 3 bright), the background in bits 4-6 and blink in bit 7;
// the PC colour order (1 blue, 4 red) is the ANSI order with bits 0 and 2 swapped.
#pragma once

#include <cstdint>
#include <string>

namespace talvor {

// The terminal's colour state is unknown: the next selection starts from a reset.
inline constexpr int unknown_attribute = -1;

// ANSI colour number 0-7 of PC colour 0-7.
constexpr int ansi_colour(int pc_colour) {
    return (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

// Appends the one SGR sequence that turns the terminal's colours from `shown`
// (or unknown_attribute) into `wanted`: only what differs; nothing when equal.
// Bright foregrounds use 90-97; the background, black included, is always explicit.
void append_sgr(std::string& out, int shown, std::uint8_t wanted);

}  // namespace talvor
