#include "console/glyph_sets.h"

#include <array>
#include <string>

#include "console/cp437.h"

namespace talvor {

namespace {

// Folds only A to Z, so the outcome does not hang on the C locale as it would with tolower.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k])) return false;
    }
    return true;
}

// What ASCII comes nearest to each byte: a letter without its accent, a rule as - | +,
// a block as #; '?' where nothing does.
constexpr std::array<char, 256> ascii_table() {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = '?';
    for (int b = 32; b < 127; ++b) t[b] = static_cast<char>(b);
    t[0] = ' ';
    t[7] = '*';  // bullet
    t[9] = 'o';
    t[16] = '>';
    t[17] = '<';
    t[24] = '^';
    t[25] = 'v';
    t[26] = '>';
    t[27] = '<';
    t[30] = '^';
    t[31] = 'v';
    constexpr char accented[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao";  // 0x80 to 0xA7
    // The bound of 40 fills 0x80 to 0xA7 and leaves out the literal's closing NUL.
    for (int k = 0; k < 40; ++k) t[0x80 + k] = accented[k];
    t[0xA8] = '?';
    t[0xAD] = '!';
    t[0xAE] = '<';
    t[0xAF] = '>';
    // Has to come before the blocks and straight rules, which overwrite their own entries in this
    // range.
    for (int b = 0xB0; b <= 0xDF; ++b) t[b] = '+';  // tees, corners and crosses
    for (int b : {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF}) t[b] = '#';
    t[0xB3] = t[0xBA] = '|';
    t[0xC4] = t[0xCD] = '-';
    t[0xE1] = 'B';
    t[0xE6] = 'u';
    t[0xF1] = '+';
    t[0xF2] = '>';
    t[0xF3] = '<';
    t[0xF6] = '/';
    t[0xF7] = '~';
    t[0xF8] = 'o';
    t[0xF9] = t[0xFA] = '.';
    t[0xFD] = '2';
    t[0xFE] = '*';  // the square of the rules' titles
    t[0xFF] = ' ';
    return t;
}

constexpr std::array<char, 256> ascii = ascii_table();

// Code page 437 as it is, but for the bytes a terminal takes as controls, which come as
// their ASCII stand-ins.
constexpr std::array<char, 256> cp437_table() {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<char>(b);
    // Byte 27, for one, goes out as '<', so a cell holding it cannot begin an escape sequence.
    for (int b = 0; b < 32; ++b) t[b] = ascii[b];
    t[127] = '?';
    return t;
}

constexpr std::array<char, 256> cp437 = cp437_table();

}  // namespace

std::string_view glyph_in(glyph_set set, std::uint8_t byte) {
    switch (set) {
        case glyph_set::cp437: return {&cp437[byte], 1};
        case glyph_set::ascii: return {&ascii[byte], 1};
        case glyph_set::utf8: break;
    }
    return cp437_glyph(byte);
}

std::optional<glyph_set> glyph_set_named(std::string_view name) {
    if (same_letters(name, "utf-8") || same_letters(name, "utf8")) return glyph_set::utf8;
    if (same_letters(name, "cp437") || same_letters(name, "ibm437")) return glyph_set::cp437;
    if (same_letters(name, "ascii")) return glyph_set::ascii;
    return std::nullopt;
}

glyph_set glyph_set_of_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* locale = nullptr;
    // The first non-empty variable decides even when it names no codeset: LC_ALL "C" hides LANG
    // "en_US.CP437", and the result is UTF-8.
    for (const char* v : {lc_all, lc_ctype, lang})
        if (locale == nullptr && v != nullptr && *v != '\0') locale = v;
    if (locale == nullptr) return glyph_set::utf8;
    std::string_view name(locale);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return glyph_set::utf8;
    std::string_view codeset = name.substr(dot + 1);
    // Cuts off a modifier: "de_DE.IBM437@euro" leaves "IBM437". Without an '@', find gives npos
    // and the whole codeset stays.
    codeset = codeset.substr(0, codeset.find('@'));
    return same_letters(codeset, "cp437") || same_letters(codeset, "ibm437") ? glyph_set::cp437 : glyph_set::utf8;
}

}  // namespace talvor
