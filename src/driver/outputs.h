// The extra outputs a run may be asked for, one row each: the option that asks, what its
// value names, the files it makes and their writer. The option parser, the opening of
// the output set and the run read this table and nothing else about them: an output is
// added as one row here and its writer in display/.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "display/bulletin_writers.h"
#include "display/json_record.h"
#include "display/report_csv.h"
#include "display/report_page.h"
#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

// What the writers make their files of: the record, the report's series (empty unless
// the report is counted) and the facts of the run.
struct output_sources {
    const call_stats& stats;
    const report_series& series;
    const run_facts& facts;
};

struct output_row {
    const char* option;  // the long option that asks for it, without its dashes
    const char* value;   // what its value names, as the message for a bad one says
    // What "-" as the value stands for.
    enum class dash { refused, a_name, standard_output } dash = dash::refused;
    bool reported = false;  // made from the report's series: asking for it has them counted
    // A directory, into which these files go; none: the value names the one file.
    std::span<const char* const> leaves = {};
    // The bytes of the file: of leaves[leaf], for a directory.
    std::string (*write)(const output_sources&, std::size_t leaf) = nullptr;

    std::size_t files() const { return leaves.empty() ? 1 : leaves.size(); }
};

// In the order their files join the set, after <base>.BBS and <base>.CLR.
inline constexpr auto output_rows = std::to_array<output_row>({
    {"html", "the name of a file", output_row::dash::refused, false, {},
     [](const output_sources& s, std::size_t) { return html_display(s.stats); }},
    {"json", "the name of a file, or - for standard output", output_row::dash::standard_output, false, {},
     [](const output_sources& s, std::size_t) { return json_record(s.stats, s.facts); }},
    {"report", "the name of a file, or - for standard output", output_row::dash::standard_output, true, {},
     [](const output_sources& s, std::size_t) { return report_page(s.stats, s.series, s.facts); }},
    {"csv", "the name of a directory", output_row::dash::a_name, true, csv_table_files,
     [](const output_sources& s, std::size_t leaf) { return report_csv_table(s.series, leaf).text; }},
});

}  // namespace talvor
