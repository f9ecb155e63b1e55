#include "display/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace talvor {

namespace {

// A name that is a link is written where the link points, as writing through it would.
std::string resolve_link(const std::string& name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    char* real = ::realpath(name.c_str(), nullptr);
    if (real == nullptr) return name;
    std::string resolved = real;
    std::free(real);
    return resolved;
}

std::string directory_part(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void remove_temp_name(output_file& file) {
    if (file.temp_name.empty()) return;
    ::unlink(file.temp_name.c_str());
    file.temp_name.clear();
}

// Notes why the file failed; always false.
bool failed(output_file& file, int error, const char* refused = nullptr) {
    file.error = error;
    file.refused = refused;
    return false;
}

}  // namespace

output_file::~output_file() { discard_output_file(*this); }

bool open_output_file(output_file& file, std::string_view name) {
    file.name = std::string(name);
    file.place = resolve_link(file.name);
    file.text.clear();
    file.error = 0;
    file.refused = nullptr;

    mode_t mode = new_file_mode();
    struct stat st;
    if (::stat(file.place.c_str(), &st) == 0) {
        // Only a regular file is replaced: a directory, device, FIFO or socket in the
        // bulletin's place (even through a link) would be swapped for a regular file.
        if (S_ISDIR(st.st_mode)) return failed(file, EISDIR);
        if (!S_ISREG(st.st_mode)) return failed(file, 0, "not a regular file");
        if (::faccessat(AT_FDCWD, file.place.c_str(), W_OK, AT_EACCESS) != 0) return failed(file, errno);
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return failed(file, errno);  // a name that cannot be created, such as one that is too long
    }

    std::string pattern = directory_part(file.place) + ".talvor-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failed(file, errno);
    file.fd = fd;
    file.temp_name = temp.data();
    ::fchmod(fd, mode);  // mkostemp creates 0600; a file system without modes refuses, harmlessly
    return true;
}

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

bool flush_output_file(output_file& file) {
    if (file.fd < 0) return failed(file, EBADF);
    bool ok = write_all(file.fd, file.text) && ::fsync(file.fd) == 0;
    if (!ok) failed(file, errno);
    int fd = file.fd;
    file.fd = -1;
    // A failed close may have lost data the kernel had not yet stored: that is a failure too.
    if (::close(fd) != 0 && ok) ok = failed(file, errno);
    return ok;
}

placed place_output_file(output_file& file) {
    if (file.temp_name.empty() || file.fd >= 0) {
        failed(file, EBADF);
        return placed::not_placed;
    }
    const char* temp = file.temp_name.c_str();
    const char* target = file.place.c_str();
    struct stat st;
    const bool existed = ::lstat(target, &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        failed(file, EISDIR);
        return placed::not_placed;
    }
    if (existed && ::renameat2(AT_FDCWD, temp, AT_FDCWD, target, RENAME_EXCHANGE) == 0)
        return placed::exchanged;
    if (::rename(temp, target) != 0) {
        failed(file, errno);
        return placed::not_placed;
    }
    file.temp_name.clear();
    return existed ? placed::replaced : placed::as_new_file;
}

void take_back(output_file& file, placed how) {
    switch (how) {
        case placed::exchanged:
            ::renameat2(AT_FDCWD, file.temp_name.c_str(), AT_FDCWD, file.place.c_str(),
                        RENAME_EXCHANGE);
            remove_temp_name(file);
            break;
        case placed::as_new_file:
            ::unlink(file.place.c_str());
            break;
        case placed::not_placed:
        case placed::replaced:
            break;
    }
}

void settle_placed(output_file& file, placed how) {
    if (how == placed::exchanged) remove_temp_name(file);
}

void discard_output_file(output_file& file) {
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
    }
    remove_temp_name(file);
}

}  // namespace talvor
