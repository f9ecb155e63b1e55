// <base>.BBS and <base>.CLR: the bulletin through the plain and the ANSI sink, one block
// on the status screen's row 24 for each line handed to its file; the web page through
// the HTML sink.
#include "display/bulletin.h"
#include "display/bulletin_sinks.h"
#include "display/display_files.h"
#include "display/writing_progress.h"
#include "screen/progress.h"

namespace talvor {

namespace {

void write_lines(console& con, const bulletin& text, output_file& f, std::string (*sink)(const bulletin_line&)) {
    for (std::size_t n = 0; n < text.size(); ++n) {
        file_write(f, sink(text[n]));
        if (n + 1 < text.size()) file_write(f, "\n");
        paint_line_block(con);
    }
}

}  // namespace

void write_plain_display(console& con, call_stats& s, output_file& f) {
    show_writing_caption(con);
    clear_writing_blocks(con);
    write_lines(con, compose_bulletin(s), f, plain_line);
    show_free_memory(con, s);
}

void write_ansi_display(console& con, call_stats& s, output_file& f) {
    clear_writing_blocks(con);
    write_lines(con, compose_bulletin(s), f, ansi_line);
}

void write_html_display(const call_stats& s, output_file& f) {
    std::string title = "Caller statistics";
    if (!s.first_date.empty() && !s.last_date.empty())
        title += " from " + std::string(s.first_date.view()) + " to " + std::string(s.last_date.view());
    file_write_bytes(f, html_page(compose_bulletin(s), title));
}

}  // namespace talvor
