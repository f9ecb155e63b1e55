// The bulletin written into its files: <base>.BBS through the plain sink, <base>.CLR
// through the ANSI sink; and the web page made through the HTML sink.
#pragma once

#include <functional>
#include <string>

#include "output/output_file.h"
#include "record/call_stats.h"

namespace talvor {

// The 22 lines of each file; `line_written`, when given, is called after each line is
// handed to the file (the status screen shows a block for it).
void write_plain_display(const call_stats& stats, output_file& plain,
                         const std::function<void()>& line_written = {});
void write_ansi_display(const call_stats& stats, output_file& ansi,
                        const std::function<void()>& line_written = {});
// The bulletin as a web page (bulletin_sinks.h), titled with the period it covers.
std::string html_display(const call_stats& stats);

}  // namespace talvor
