// A text file written whole or not at all. The text is kept in memory; it goes to a
// temporary file beside the target, and only a complete, flushed temporary is put in
// the target's place. Files are replaced as a set (file_set.h), which owns every
// descriptor of its files.
#pragma once

#include <string>
#include <string_view>

#include "system/file_ops.h"

namespace talvor {

struct output_file {
    std::string name;       // the target as the user named it (used in messages)
    std::string place;      // its full path: the name, or where the links it is name
    int dir = -1;           // the directory it goes in
    std::string leaf;       // its name in that directory
    std::string new_name;   // the temporary that takes the text (in `dir`); empty when there is none
    std::string old_name;   // where the earlier file is kept while the set is put in place
    int fd = -1;            // the temporary, the target itself when rewritten in place, or the stream
    bool stream = false;    // not a file to replace (a pipe, a terminal, a descriptor): written as it is
    bool in_place = false;  // no temporary can be made: the target itself is rewritten
    std::string kept;       // in place: the earlier contents, to put back if a write fails
    file_info earlier;      // what stood in the target's place when the file joined its set
    file_info made;         // the temporary
    bool existed = false;   // an earlier file stood in the target's place when the set was placed
    std::string text;       // what has been written, line ends already "\r\n"

    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
};

// Text-mode writes: every "\n" becomes carriage return and line feed.
void file_write(output_file& file, std::string_view text);
// Bytes as they are, for files that are not DOS text (a web page, the JSON record).
void file_write_bytes(output_file& file, std::string_view bytes);
// The same, taking the text over where nothing was written before (no copy of it is made).
void file_take_bytes(output_file& file, std::string&& bytes);

}  // namespace talvor
