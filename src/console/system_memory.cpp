#include "console/system_memory.h"

#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/monotonic_clock.h"

namespace talvor {

namespace {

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

}  // namespace

std::uint64_t system_available_memory() {
    constexpr std::int64_t reading_interval_ns = 250'000'000;
    constexpr unsigned calls_between_clock_looks = 256;
    static std::uint64_t last_reading = 0;
    static std::int64_t last_reading_ns = 0;
    static unsigned calls = 0;
    static bool have_reading = false;

    if (have_reading && ++calls < calls_between_clock_looks) return last_reading;
    calls = 0;
    std::int64_t now = monotonic_ns();
    if (!have_reading || now - last_reading_ns >= reading_interval_ns) {
        last_reading = read_available_memory();
        last_reading_ns = now;
        have_reading = true;
    }
    return last_reading;
}

}  // namespace talvor
