// A text file written whole or not at all. The text is kept in memory; it goes to a
// temporary file beside the target (".talvor-<name>.new"), and only a complete, flushed
// temporary is put in the target's place. Files are replaced as a set (file_set.h).
#pragma once

#include <string>
#include <string_view>

namespace talvor {

struct output_file {
    std::string name;       // the target as the user named it (used in messages)
    std::string place;      // where the file is put, a full path: the name, or the file a link names
    std::string new_name;   // the temporary that takes the text; empty when there is none
    std::string old_name;   // where the earlier file is kept while the set is put in place
    int fd = -1;            // the temporary, or the target itself when rewritten in place
    bool in_place = false;  // no temporary can be made: the target itself is rewritten
    std::string kept;       // in place: the earlier contents, to put back if a write fails
    bool existed = false;   // an earlier file stood in the target's place when the set was placed
    std::string text;       // what has been written, line ends already "\r\n"

    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    // A file given up by an error path that did not discard it leaves no temporary behind.
    ~output_file();
};

// Text-mode writes: every "\n" becomes carriage return and line feed.
void file_write(output_file& file, std::string_view text);
// Bytes as they are, for files that are not DOS text (a web page, a JSON record).
void file_write_bytes(output_file& file, std::string_view bytes);

// Closes and removes the temporary, if there is one.
void discard_output_file(output_file& file);

}  // namespace talvor
