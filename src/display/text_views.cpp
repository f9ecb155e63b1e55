/*
 * Turns code page 437 text into UTF-8, escapes text for markup and puts together the head of an
 * HTML page. One escaping template serves both encodings: the callable passed to it writes the
 * ordinary bytes, by way of the glyph table for log text and unchanged for UTF-8. The two public
 * head functions differ in how they escape the title, and both hand the result to page_head.
 */
#include "display/text_views.h"

#include <cstdint>

#include "console/cp437.h"

namespace talvor {

namespace {

// The printable ASCII bytes are their own glyphs: most bytes of a name are copied as they are.
constexpr bool printable_ascii_is_itself = [] {
    // These are the bounds of `printable` in append_utf8_of_cp437, whose bulk copy relies on this
    // check: a glyph table that changed one of these bytes stops the build.
    for (int byte = 0x20; byte < 0x7f; ++byte) {
        const std::string_view glyph = cp437_glyph(static_cast<std::uint8_t>(byte));
        if (glyph.size() != 1 || glyph[0] != static_cast<char>(byte)) return false;
    }
    return true;
}();
static_assert(printable_ascii_is_itself);

// The one escaping rule; `other` writes every byte it leaves alone.
template <class Other>
void append_escaped(std::string& out, std::string_view text, Other other) {
    // Single bytes are enough for UTF-8 too: every byte of a multi-byte character is 0x80 or above
    // and matches none of the four cases.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: other(c);
        }
    }
}

}  // namespace

void append_utf8_of_cp437(std::string& out, std::string_view text) {
    auto printable = [](char c) { return static_cast<std::uint8_t>(c) >= 0x20 && static_cast<std::uint8_t>(c) < 0x7f; };
    // Each pass copies a run, perhaps an empty one, then one glyph. For 'a', 'b', 0x82, 'c' the
    // first pass writes "ab" and the glyph of 0x82, the second writes "c".
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && printable(text[end])) ++end;
        out.append(text.data() + at, end - at);  // a run of printable ASCII at once
        if (end < text.size()) out += cp437_glyph(static_cast<std::uint8_t>(text[end++]));
        at = end;
    }
}

std::string utf8_of_cp437(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_utf8_of_cp437(out, text);
    return out;
}

void append_html_text(std::string& out, std::string_view cp437) {
    append_escaped(out, cp437, [&](char c) { out += cp437_glyph(static_cast<std::uint8_t>(c)); });
}

std::string xml_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    append_escaped(out, utf8, [&](char c) { out += c; });
    return out;
}

namespace {

std::string page_head(std::string_view title_html, std::string_view css, std::string_view policy) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The policy stands before the style element because a policy in a meta element does not
    // govern what precedes it. It is written unescaped, so it must contain no double quote.
    if (!policy.empty()) out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + std::string(policy) + "\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"generator\" content=\"talvor\">\n<title>";
    out += title_html;
    out += "</title>\n<style>\n";
    out += css;
    out += "</style>\n</head>\n<body>\n";
    return out;
}

}  // namespace

std::string html_page_head(std::string_view title, std::string_view css, std::string_view policy) {
    std::string title_html;
    append_html_text(title_html, title);
    return page_head(title_html, css, policy);
}

std::string html_page_head_utf8(std::string_view title, std::string_view css, std::string_view policy) {
    return page_head(xml_text(title), css, policy);
}

}  // namespace talvor
