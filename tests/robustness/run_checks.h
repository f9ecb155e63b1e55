// What every run must leave behind, whatever it was given: display files of 22 lines and
// 21 line ends (when it wrote them), no temporary file, the caller count it wrote, and
// earlier bulletins left as they were when it failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace talvor::testing {

// The 22 lines of a display file; a failure when it does not have exactly 21 line ends
// of carriage return and line feed and no other line-end byte.
inline std::vector<std::string> display_lines(const std::string& name) {
    const std::string text = read_file(name);
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            lines.emplace_back();
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            ADD_FAILURE() << name << ": a lone line-end byte at offset " << i;
        } else {
            lines.back() += text[i];
        }
    }
    EXPECT_EQ(lines.size(), 22u) << name;
    return lines;
}

// The count after "Callers: " on line 4 of the plain display file; -1 when it is not there.
inline long callers_written(const std::string& plain_name) {
    const std::vector<std::string> lines = display_lines(plain_name);
    if (lines.size() < 4) return -1;
    const std::size_t at = lines[3].find("Callers: ");
    return at == std::string::npos ? -1 : std::strtol(lines[3].c_str() + at + 9, nullptr, 10);
}

// Temporary files of the display writers left anywhere under `directory`.
inline std::vector<std::string> temporaries_in(const std::string& directory) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".talvor-", 0) == 0) found.push_back(name);
    }
    return found;
}

// The bulletins a run finds from before it; a failed run leaves them as they were.
inline const std::string earlier_plain_bulletin = "earlier plain bulletin\r\n";
inline const std::string earlier_ansi_bulletin = "earlier ANSI bulletin\r\n";

inline void earlier_files(const std::string& base) {
    write_file(base + ".BBS", earlier_plain_bulletin);
    write_file(base + ".CLR", earlier_ansi_bulletin);
}

inline void expect_earlier_files(const std::string& base) {
    EXPECT_EQ(read_file(base + ".BBS"), earlier_plain_bulletin) << base;
    EXPECT_EQ(read_file(base + ".CLR"), earlier_ansi_bulletin) << base;
}

inline std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace talvor::testing
