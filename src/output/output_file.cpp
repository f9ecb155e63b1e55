/*
 * Builds up a file's text in memory, as DOS text or byte for byte; opening, flushing and replacing
 * are left to the file set.
 */
#include "output/output_file.h"

#include <utility>

namespace talvor {

void file_write(output_file& file, std::string_view text) {
    for (char c : text) {
        if (c == '\n') file.text += '\r';
        file.text += c;
    }
}

void file_write_bytes(output_file& file, std::string_view bytes) { file.text += bytes; }

void file_take_bytes(output_file& file, std::string&& bytes) {
    if (file.text.empty())
        file.text = std::move(bytes);
    else
        file.text += bytes;
}

}  // namespace talvor
