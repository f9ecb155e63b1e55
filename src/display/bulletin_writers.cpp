/*
 * Composes the bulletin from the record and passes it through a sink. The two text displays share
 * one loop and differ only in the line function, while the web page is returned as one string.
 */
#include "display/bulletin_writers.h"

#include "display/bulletin.h"
#include "display/bulletin_sinks.h"

namespace talvor {

namespace {

void write_lines(const bulletin& text, output_file& f, std::string (*sink)(const bulletin_line&),
                 const std::function<void()>& line_written) {
    for (std::size_t n = 0; n < text.size(); ++n) {
        file_write(f, sink(text[n]));
        // Line ends go between lines only: 22 lines get 21.
        if (n + 1 < text.size()) file_write(f, "\n");
        if (line_written) line_written();
    }
}

}  // namespace

void write_plain_display(const call_stats& s, output_file& f, const std::function<void()>& line_written) {
    write_lines(compose_bulletin(s), f, plain_line, line_written);
}

void write_ansi_display(const call_stats& s, output_file& f, const std::function<void()>& line_written) {
    write_lines(compose_bulletin(s), f, ansi_line, line_written);
}

std::string html_display(const call_stats& s) {
    std::string title = "Caller statistics";
    // With either date empty the title stays "Caller statistics".
    if (!s.first_date.empty() && !s.last_date.empty())
        title += " from " + std::string(s.first_date.view()) + " to " + std::string(s.last_date.view());
    return html_page(compose_bulletin(s), title);
}

}  // namespace talvor
