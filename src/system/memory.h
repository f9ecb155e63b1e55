// The memory the system can still give to programs, in bytes: one reading from the
// system each time it is asked (posix_memory.cpp, windows_memory.cpp).
#pragma once

#include <cstdint>

namespace talvor {

std::uint64_t read_available_memory();

}  // namespace talvor
