#include "display/bulletin_sinks.h"

#include "display/text_views.h"

namespace talvor {

namespace {

constexpr const char* ansi_sequence(ink i) {
    switch (i) {
    case ink::unchanged: return "";
    case ink::reset: return "\x1b[0m";
    case ink::cyan: return "\x1b[1;36m";
    case ink::white: return "\x1b[1;37m";
    case ink::blue: return "\x1b[1;34m";
    case ink::yellow: return "\x1b[1;33m";
    case ink::green: return "\x1b[1;32m";
    case ink::red: return "\x1b[1;31m";
    case ink::magenta: return "\x1b[1;35m";
    }
    return "";
}

// The CSS class of a colour; the default colour has none.
constexpr const char* css_class(ink i) {
    switch (i) {
    case ink::unchanged:
    case ink::reset: return "";
    case ink::cyan: return "cyan";
    case ink::white: return "white";
    case ink::blue: return "blue";
    case ink::yellow: return "yellow";
    case ink::green: return "green";
    case ink::red: return "red";
    case ink::magenta: return "magenta";
    }
    return "";
}

}  // namespace

std::string plain_line(const bulletin_line& line) {
    std::string out;
    for (const text_run& run : line) out += run.text;
    return out;
}

std::string ansi_line(const bulletin_line& line) {
    std::string out;
    for (const text_run& run : line) {
        out += ansi_sequence(run.ink);
        out += run.text;
    }
    return out;
}

// The bright colours of a PC text screen on black, its light grey the default; its 80
// columns sized to the screen's width, so that a phone shows them whole.
const char* const bulletin_css =
    "pre.talvor { display: inline-block; margin: 0; padding: 0.5em; background: #000; color: #aaa;\n"
    "  font-family: monospace; line-height: 1.2; white-space: pre; font-size: clamp(6px, 1.85vw, 15px); }\n"
    "pre.talvor .cyan { color: #5ff; }\n"
    "pre.talvor .white { color: #fff; }\n"
    "pre.talvor .blue { color: #55f; }\n"
    "pre.talvor .yellow { color: #ff5; }\n"
    "pre.talvor .green { color: #5f5; }\n"
    "pre.talvor .red { color: #f55; }\n"
    "pre.talvor .magenta { color: #f5f; }\n";

std::string html_page(const bulletin& text, std::string_view title) {
    std::string out = html_page_head(title, bulletin_css);
    out += html_bulletin_block(text);
    out += html_page_foot;
    return out;
}

std::string html_bulletin_block(const bulletin& text) {
    // The first line follows the tag: a line end there would be dropped by a browser
    // but kept by other readers of the page.
    std::string out = "<pre class=\"talvor\">";
    // A run in `unchanged` keeps the colour before it, across line ends too, as on a
    // terminal; runs of one colour share a span.
    ink current = ink::reset;
    for (std::size_t n = 0; n < text.size(); ++n) {
        std::string_view open_class;
        for (const text_run& run : text[n]) {
            if (run.ink != ink::unchanged) current = run.ink;
            if (run.text.empty()) continue;
            const std::string_view wanted = css_class(current);
            if (wanted != open_class) {
                if (!open_class.empty()) out += "</span>";
                if (!wanted.empty()) out += "<span class=\"" + std::string(wanted) + "\">";
                open_class = wanted;
            }
            append_html_text(out, run.text);
        }
        if (!open_class.empty()) out += "</span>";
        if (n + 1 < text.size()) out += '\n';
    }
    out += "</pre>\n";
    return out;
}

}  // namespace talvor
