#include "display/display_files.h"
// Placeholder: the implementation lands with its own change.
namespace talvor { void open_display_files(console&, display_files& f, std::string_view base) { f.plain.name = std::string(base) + ".BBS"; f.ansi.name = std::string(base) + ".CLR"; }
void write_plain_display(console&, call_stats&, output_file&) {}
void write_ansi_display(console&, call_stats&, output_file&) {}
void close_display_files(console&, display_files&) {} }
