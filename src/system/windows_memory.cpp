#include <windows.h>

#include "system/memory.h"

namespace talvor {

// The physical memory Windows says is available.
std::uint64_t read_available_memory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

}  // namespace talvor
