// A memory probe with one fixed figure, so that the free-memory text a test reads off the
// screen is the same on every machine.
#pragma once

#include <cstdint>

namespace talvor::testing {

inline std::uint64_t fixed_memory() { return 512 * 1024; }

}  // namespace talvor::testing
