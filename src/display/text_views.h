// Text as the outputs for other programs write it: the log's code page 437 as UTF-8, text
// escaped for HTML and XML, and the head of a self-contained HTML5 page.
#pragma once

#include <string>
#include <string_view>

namespace talvor {

// Log text (code page 437) as UTF-8.
std::string utf8_of_cp437(std::string_view text);
void append_utf8_of_cp437(std::string& out, std::string_view text);

// Text for HTML and XML alike, in an element or in an attribute in double quotes: & < > "
// escaped, the rest as it is (an apostrophe too). The first takes log text and writes it
// as UTF-8; the second takes UTF-8.
void append_html_text(std::string& out, std::string_view cp437);
std::string xml_text(std::string_view utf8);

// A page's head, up to and with <body>: UTF-8, `title` log text (code page 437), `css` the
// style sheet inline, laid out at the screen's width (a phone's too), and where given,
// the Content-Security-Policy `policy`.
std::string html_page_head(std::string_view title, std::string_view css, std::string_view policy = {});
// The same with a title in UTF-8.
std::string html_page_head_utf8(std::string_view title, std::string_view css, std::string_view policy = {});
inline constexpr std::string_view html_page_foot = "</body>\n</html>\n";

}  // namespace talvor
