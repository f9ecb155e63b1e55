// The memory the system can still give to programs, in bytes.
#pragma once

#include <cstdint>

namespace talvor {

// Reads the figure from the system at most a few times a second and returns the
// last reading in between, since the status screen asks for it after every line.
std::uint64_t system_available_memory();

}  // namespace talvor
