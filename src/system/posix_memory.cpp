#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "system/memory.h"

namespace talvor {

// MemAvailable of /proc/meminfo is the kernel's estimate of what can be allocated
// without swapping; sysinfo's free RAM stands in where that file cannot be read.
std::uint64_t read_available_memory() {
    int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
        ::close(fd);
        if (n > 0) {
            buffer[n] = '\0';
            if (const char* p = std::strstr(buffer, "MemAvailable:")) {
                unsigned long long kib = std::strtoull(p + 13, nullptr, 10);
                return static_cast<std::uint64_t>(kib) * 1024u;
            }
        }
    }
    struct sysinfo info {};
    if (::sysinfo(&info) == 0)
        return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
    return 0;
}

}  // namespace talvor
