// Names from outside the program (paths, option values) as messages on standard error
// show them: always quoted, and with every byte a terminal would act on written as a
// $'...' escape, the way GNU tools quote in their shell-escape-always style. The result
// is also valid shell: pasted back, it gives the name byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talvor {

namespace quoting_detail {

// One character of a name: how many bytes it takes and whether it is shown as it is.
struct name_piece {
    std::size_t length = 1;
    bool shown = true;
};

// The character at `at`. Valid UTF-8 is shown unless it is a control: C0 controls and
// DEL, and C1 controls (U+0080 to U+009F, which some terminals obey as escape
// sequences). A byte that does not begin a valid UTF-8 character (a stray continuation
// byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut-off sequence)
// is one piece of its own, escaped.
inline name_piece piece_at(std::string_view name, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {1, lead >= 0x20 && lead != 0x7f};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;  // the smallest code point of that length; below it is overlong
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, code = lead & 0x1f, least = 0x80;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, code = lead & 0x0f, least = 0x800;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {1, false};
    }
    if (name.size() - at < length) return {1, false};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return {1, false};
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {1, false};
    return {length, code > 0x9f};
}

// A byte as an escape inside $'...': a letter for the common controls, else octal.
inline void append_escape(std::string& out, unsigned char c) {
    out += '\\';
    switch (c) {
    case '\a': out += 'a'; return;
    case '\b': out += 'b'; return;
    case '\f': out += 'f'; return;
    case '\n': out += 'n'; return;
    case '\r': out += 'r'; return;
    case '\t': out += 't'; return;
    case '\v': out += 'v'; return;
    case '\0': out += '0'; return;
    default:
        out += static_cast<char>('0' + (c >> 6));
        out += static_cast<char>('0' + ((c >> 3) & 7));
        out += static_cast<char>('0' + (c & 7));
    }
}

// True for a shown character that means nothing to a shell inside double quotes nor
// in a word's first place: letters, digits, "%+,-./:@]_", space, the single quote,
// any shown non-ASCII character, and '#' or '~' when first.
inline bool plain_in_double_quotes(std::string_view name, std::size_t at, name_piece piece) {
    if (!piece.shown) return false;
    const char c = name[at];
    if (piece.length > 1) return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (std::string_view("%+,-./:@]_ '").find(c) != std::string_view::npos) return true;
    return (c == '#' || c == '~') && at == 0;
}

}  // namespace quoting_detail

// 'name'. A single quote inside becomes '\'' - except that a name whose only awkward
// character is the apostrophe ("it's") is shown in double quotes instead. Bytes that
// are not shown go outside the quotes, a run of them in one $'...'.
inline std::string quoted_name(std::string_view name) {
    using namespace quoting_detail;
    bool has_quote = false;
    bool all_plain = true;
    for (std::size_t at = 0; at < name.size();) {
        const name_piece piece = piece_at(name, at);
        has_quote = has_quote || name[at] == '\'';
        all_plain = all_plain && plain_in_double_quotes(name, at, piece);
        at += piece.length;
    }
    if (has_quote && all_plain) return '"' + std::string(name) + '"';

    std::string out = "'";
    bool escaping = false;  // inside a $'...' run
    for (std::size_t at = 0; at < name.size();) {
        const name_piece piece = piece_at(name, at);
        if (!piece.shown) {
            if (!escaping) out += "'$'";
            escaping = true;
            for (std::size_t i = 0; i < piece.length; ++i)
                append_escape(out, static_cast<unsigned char>(name[at + i]));
        } else if (name[at] == '\'') {
            out += "'\\''";  // closes either kind of quoting, then reopens plain quotes
            escaping = false;
        } else {
            if (escaping) out += "''";
            escaping = false;
            out.append(name, at, piece.length);
        }
        at += piece.length;
    }
    out += '\'';
    return out;
}

}  // namespace talvor
