#include "display/output_file.h"

#include <unistd.h>

namespace talvor {

output_file::~output_file() { discard_output_file(*this); }

void file_write(output_file& file, std::string_view text) {
    for (char c : text) {
        if (c == '\n') file.text += '\r';
        file.text += c;
    }
}

void file_write_bytes(output_file& file, std::string_view bytes) { file.text += bytes; }

void discard_output_file(output_file& file) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    if (!file.new_name.empty()) ::unlink(file.new_name.c_str());
    file.new_name.clear();
}

}  // namespace talvor
