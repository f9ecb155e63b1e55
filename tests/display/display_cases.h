// The records of the stored display files (golden_records.h), and helpers to write and
// read display files in a test.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "display/bulletin_writers.h"
#include "display/golden_records.h"
#include "output/display_files.h"
#include "support/temp_dir.h"

namespace talvor::testing {

inline std::string golden(const std::string& name) {
    return read_file(std::string(TALVOR_SOURCE_DIR) + "/tests/display/golden/" + name);
}

// Opens, writes and closes both files of `base` the way the end of a run does.
inline void write_displays(const call_stats& stats, const std::string& base) {
    display_files files;
    ASSERT_FALSE(open_display_files(files, base)) << base;
    write_plain_display(stats, files.plain);
    write_ansi_display(stats, files.ansi);
    ASSERT_FALSE(close_display_files(files)) << base;
}

// What failed as "open <name>" or "write <name>"; "" for no failure.
inline std::string failure_text(const file_failure& failed) {
    if (!failed) return "";
    return (failed.what == file_failure::kind::cannot_open ? "open " : "write ") + failed.name;
}

// The lines of a display file, split at "\r\n".
inline std::vector<std::string> file_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    lines.push_back(bytes.substr(start));
    return lines;
}

inline std::string without_escapes(const std::string& text) {
    static const std::regex sequence("\x1b\\[[0-9;]*m");
    return std::regex_replace(text, sequence, "");
}

}  // namespace talvor::testing
