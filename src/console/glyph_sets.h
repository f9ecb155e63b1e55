// The character sets a terminal may show the screen in: UTF-8 (the glyphs of code page
// 437 as Unicode), code page 437 itself (BBS terminal programs, DOS-style consoles), or
// plain ASCII with box rules drawn in - | +. In every set a byte of the screen reaches
// the terminal as a glyph, never as a control character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace talvor {

enum class glyph_set { utf8, cp437, ascii };

// How the terminal shows the screen byte `byte`.
std::string_view glyph_in(glyph_set set, std::uint8_t byte);

// "utf-8", "cp437" or "ascii" (letter case aside, "utf8" and "ibm437" too).
std::optional<glyph_set> glyph_set_named(std::string_view name);

// The set of the locale the environment names: the codeset of the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty ("en_US.CP437" is code page 437); UTF-8
// otherwise.
glyph_set glyph_set_of_locale(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace talvor
