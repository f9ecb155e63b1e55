/*
 * Both writers only append to the text held in memory; nothing here touches the disk.
 */
#include "display/output_file.h"

namespace talvor {

void file_write(output_file& file, std::string_view text) {
    for (char c : text) {
        if (c == '\n') file.text += '\r';
        file.text += c;
    }
}

void file_write_bytes(output_file& file, std::string_view bytes) { file.text += bytes; }

}  // namespace talvor
