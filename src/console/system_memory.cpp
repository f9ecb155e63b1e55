/*
 * Caches the system's memory figure behind two gates, a call count and then a clock.
 */
#include "console/system_memory.h"

#include "console/monotonic_clock.h"
#include "system/memory.h"

namespace talvor {

std::uint64_t system_available_memory() {
    constexpr std::int64_t reading_interval_ns = 250'000'000;
    constexpr unsigned calls_between_clock_looks = 256;
    static std::uint64_t last_reading = 0;
    static std::int64_t last_reading_ns = 0;
    static unsigned calls = 0;
    static bool have_reading = false;

    // After a reading, calls 1 to 255 return at once and the 256th looks at the clock; under 250
    // ms it still gets the old figure.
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
