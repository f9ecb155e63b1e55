/*
 * Writes a colour change as one escape sequence, gathering its numeric parameters one at a time
 * and closing it with a single letter.
 */
#include "console/sgr.h"

#include <charconv>

namespace talvor {

namespace {

int foreground_code(std::uint8_t attr) {
    int colour = ansi_colour(attr & 7);
    return (attr & 8) ? 90 + colour : 30 + colour;
}

int background_code(std::uint8_t attr) { return 40 + ansi_colour((attr >> 4) & 7); }

void append_parameter(std::string& out, int value, bool& first) {
    out += first ? "\x1b[" : ";";
    first = false;
    // The largest value passed is 97, and to_chars adds no terminator, so its end pointer bounds
    // the append.
    char digits[4];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

}  // namespace

void append_sgr(std::string& out, int shown, std::uint8_t wanted) {
    // Past this point something differs, so at least one parameter opens the sequence before the
    // final letter. From 0x07 to 0x1e the result is ESC [93;44m.
    if (shown == wanted) return;
    bool first = true;
    const bool reset = shown == unknown_attribute;
    const std::uint8_t old = reset ? 0 : static_cast<std::uint8_t>(shown);
    if (reset) append_parameter(out, 0, first);
    if (reset || (old & 0x0f) != (wanted & 0x0f)) append_parameter(out, foreground_code(wanted), first);
    if (reset || (old & 0x70) != (wanted & 0x70)) append_parameter(out, background_code(wanted), first);
    if ((wanted & 0x80) && (reset || !(old & 0x80))) append_parameter(out, 5, first);
    if (!reset && (old & 0x80) && !(wanted & 0x80)) append_parameter(out, 25, first);
    out += 'm';
}

}  // namespace talvor
