#include "display/output_file.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace talvor {

output_file::~output_file() { discard_output_file(*this); }

void file_write(output_file& file, std::string_view text) {
    for (char c : text) {
        if (c == '\n') file.text += '\r';
        file.text += c;
    }
}

void file_write_bytes(output_file& file, std::string_view bytes) { file.text += bytes; }

void file_printf(output_file& file, const char* format, ...) {
    char small[256];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        file_write(file, std::string_view(small, static_cast<std::size_t>(n)));
    } else if (n >= 0) {
        std::vector<char> large(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        file_write(file, std::string_view(large.data(), static_cast<std::size_t>(n)));
    }
    va_end(again);
}

void discard_output_file(output_file& file) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    if (!file.new_name.empty()) ::unlink(file.new_name.c_str());
    file.new_name.clear();
}

}  // namespace talvor
