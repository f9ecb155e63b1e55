#include "console/key_decoder.h"

#include "console/cp437.h"

namespace talvor {

namespace {

constexpr char escape = '\x1b';
constexpr std::size_t longest_sequence = 32;

decoded_key plain(int length, std::uint8_t code) {
    decoded_key key;
    key.length = length;
    key.count = 1;
    key.codes[0] = code;
    return key;
}

decoded_key scan(int length, std::uint8_t code) {
    decoded_key key;
    key.length = length;
    key.count = 2;
    key.codes[0] = 0;
    key.codes[1] = code;
    return key;
}

decoded_key swallowed(int length) {
    decoded_key key;
    key.length = length;
    return key;
}

// Final letters of CSI and SS3 sequences (any modifier parameters ignored).
int letter_key(char final) {
    using namespace scan_code;
    switch (final) {
        case 'A': return up;
        case 'B': return down;
        case 'C': return right;
        case 'D': return left;
        case 'H': return home;
        case 'F': return end;
        case 'P': return f1;
        case 'Q': return f2;
        case 'R': return f3;
        case 'S': return f4;
        default: return -1;
    }
}

// "ESC [ n ~" sequences, by their first parameter.
int tilde_key(int number) {
    using namespace scan_code;
    switch (number) {
        case 1: case 7: return home;
        case 2: return insert;
        case 3: return del;
        case 4: case 8: return end;
        case 5: return page_up;
        case 6: return page_down;
        case 11: return f1;
        case 12: return f2;
        case 13: return f3;
        case 14: return f4;
        case 15: return f5;
        case 17: return f6;
        case 18: return f7;
        case 19: return f8;
        case 20: return f9;
        case 21: return f10;
        case 23: return f11;
        case 24: return f12;
        default: return -1;
    }
}

// The console's "ESC [ [ A" to "ESC [ [ E".
int bracket_key(char final) {
    return final >= 'A' && final <= 'E' ? scan_code::f1 + (final - 'A') : -1;
}

bool is_final(char c) { return c >= 0x40 && c <= 0x7e; }

// The bytes of the UTF-8 sequence that `lead` begins; 0 when it begins none.
std::size_t utf8_length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool is_continuation(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

// A character of several bytes: the code page 437 byte that shows it.
decoded_key character_key(std::string_view bytes, std::size_t length, bool complete) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    for (std::size_t i = 1; i < length && i < bytes.size(); ++i)
        if (!is_continuation(bytes[i])) return plain(1, lead);  // not UTF-8: a byte of its own
    if (bytes.size() < length) return complete ? plain(1, lead) : decoded_key{};
    const std::string_view character = bytes.substr(0, length);
    for (int code = 128; code < 256; ++code)
        if (cp437_glyph(static_cast<std::uint8_t>(code)) == character)
            return plain(static_cast<int>(length), static_cast<std::uint8_t>(code));
    return plain(static_cast<int>(length), '?');
}

}  // namespace

decoded_key decode_key(std::string_view bytes, bool complete) {
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    if (const std::size_t length = utf8_length(first); length != 0) return character_key(bytes, length, complete);
    if (first != escape) return plain(1, first);
    if (bytes.size() == 1) return complete ? plain(1, 27) : decoded_key{};

    const char introducer = bytes[1];
    if (introducer != '[' && introducer != 'O') return plain(1, 27);  // ESC then a key of its own

    // Parameters (digits and ';'; the console's extra '[' after CSI), then a final byte.
    std::size_t i = 2;
    const bool console_form = introducer == '[' && i < bytes.size() && bytes[i] == '[';
    if (console_form) ++i;
    int number = 0;
    bool first_parameter = true;
    while (i < bytes.size() && i < longest_sequence && !console_form) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
            if (first_parameter && number < 1000) number = number * 10 + (c - '0');
        } else if (c == ';') {
            first_parameter = false;
        } else {
            break;
        }
        ++i;
    }
    if (i >= bytes.size() || !is_final(bytes[i])) {
        if (i < bytes.size() || i >= longest_sequence || complete) return plain(1, 27);
        return decoded_key{};  // the rest of the sequence is still on its way
    }
    const char final = bytes[i];
    const int length = static_cast<int>(i + 1);
    int code = -1;
    if (console_form)
        code = bracket_key(final);
    else if (introducer == '[' && final == '~')
        code = tilde_key(number);
    else
        code = letter_key(final);
    return code < 0 ? swallowed(length) : scan(length, static_cast<std::uint8_t>(code));
}

}  // namespace talvor
