// The sinks of the bulletin: how each kind of file writes the same runs.
#pragma once

#include <string>
#include <string_view>

#include "display/bulletin.h"

namespace talvor {

// One line of <base>.BBS: the text of the runs, colours dropped.
std::string plain_line(const bulletin_line& line);

// One line of <base>.CLR: each coloured run after its ANSI sequence (bold colours,
// "\x1b[0m" for the default).
std::string ansi_line(const bulletin_line& line);

// The bulletin as a self-contained HTML5 page in UTF-8: the 22 lines in one monospace
// block, the glyphs of code page 437 as Unicode, each colour a CSS class, the styles
// inline and nothing fetched from elsewhere. `title` is code page 437 text.
std::string html_page(const bulletin& text, std::string_view title);

// The page's <pre class="talvor"> block with its line end, and the style sheet of its
// colours, for pages that show the bulletin among other things.
std::string html_bulletin_block(const bulletin& text);
extern const char* const bulletin_css;

}  // namespace talvor
