// The statistics record of one run: every counter, captured text, transfer-rate class,
// the day span and the top door. The scan makes it, the driver settles its day span, the
// screen shows it and the display files are written from it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace talvor {

// A text of at most N characters held in place (no allocation).
template <std::size_t N>
struct fixed_text {
    char data[N + 1] = {};
    std::uint8_t size = 0;

    void assign(std::string_view text) {
        size = static_cast<std::uint8_t>(std::min(text.size(), N));
        if (size > 0) std::memcpy(data, text.data(), size);  // an empty view may have no data
        data[size] = '\0';
    }
    // A text held in no more room: a copy of a fixed size, no call.
    template <std::size_t M>
        requires(M <= N)
    void assign(const fixed_text<M>& text) {
        std::memcpy(data, text.data, M + 1);
        size = text.size;
    }
    std::string_view view() const { return {data, size}; }
    const char* c_str() const { return data; }
    bool empty() const { return size == 0; }
    bool operator==(const fixed_text& other) const { return view() == other.view(); }
};

// Counters grow by one and wrap like two's-complement 32-bit numbers.
inline void bump(std::int32_t& counter) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

// The 24 lettered doors: A to Z without G and Q.
inline constexpr std::array<char, 24> door_letters = {'A', 'B', 'C', 'D', 'E', 'F', 'H', 'I',
                                                      'J', 'K', 'L', 'M', 'N', 'O', 'P', 'R',
                                                      'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};

// The ten connection speeds that `speed_calls` counts, in index order.
inline constexpr std::array<int, 10> connect_speeds = {300,   1200,  2400,  4800,  9600,
                                                       12000, 14400, 16800, 19200, 38400};

inline constexpr int node_count = 8;

// The class of the latest connect at 1200, 2400, 9600 or 14400; selects the rate class
// that a transfer line feeds.
enum class speed_class : std::uint8_t { none, s1200, s2400, s9600, s14400 };

// One speed class's transfer rates, in characters per second.
struct rate_class {
    std::uint32_t max = 0;      // largest sample accepted
    std::uint32_t samples = 0;  // samples accepted
    std::uint64_t sum = 0;      // their sum, wide enough never to wrap
    std::uint32_t average = 0;  // sum / samples, truncated
    bool operator==(const rate_class&) const = default;
};

// Every counter of the record by its id; the counters of a kind follow one another in
// the order of connect_speeds, node numbers and door_letters.
enum class counter : std::uint8_t {
    callers,
    local_logons,
    first_speed,  // 300 bps, then the rest of connect_speeds
    first_node = first_speed + connect_speeds.size(),  // node 1 to node 8
    error_corr = first_node + node_count,
    uploads,
    downloads,
    ext_xfers,
    messages_left,
    deleted_msgs,
    bulletins_read,
    invalid_pw,
    changed_pw,
    used_ansi,
    comments,
    node_chats,
    phone_changes,
    new_callers,
    sysop_pages,
    sleep_timeouts,
    doors_run,
    bad_returns,
    lakota_runs,
    sfmail_runs,
    jetmail_runs,
    first_door,  // door A, then the rest of door_letters
    end = first_door + door_letters.size(),
};

inline constexpr std::size_t counter_count = static_cast<std::size_t>(counter::end);

constexpr counter counter_plus(counter first, std::size_t k) {
    return static_cast<counter>(static_cast<std::size_t>(first) + k);
}
// `speed_calls`, `node_calls` and `door_runs`: k counts from 0.
constexpr counter speed_counter(std::size_t k) { return counter_plus(counter::first_speed, k); }
constexpr counter node_counter(std::size_t k) { return counter_plus(counter::first_node, k); }
constexpr counter door_counter(std::size_t k) { return counter_plus(counter::first_door, k); }

struct counter_array {
    std::array<std::int32_t, counter_count> values{};
    std::int32_t& operator[](counter c) { return values[static_cast<std::size_t>(c)]; }
    std::int32_t operator[](counter c) const { return values[static_cast<std::size_t>(c)]; }
    bool operator==(const counter_array&) const = default;
};

struct call_stats {
    // Run bookkeeping.
    std::int32_t line_number = 1;
    std::int64_t log_length = 0;  // bytes; a log may pass 2 GiB

    // Every counter: callers, connections, general statistics and doors.
    counter_array counts;

    // Caller number and call times.
    fixed_text<8> caller_number;
    fixed_text<8> last_date;
    fixed_text<8> last_time;
    fixed_text<8> first_date;
    fixed_text<8> first_time;
    // The 2 characters after last_date and first_date on their lines: what a four-digit
    // year has past the 8 the bulletin shows, for the dates read whole (ISO 8601).
    fixed_text<2> last_date_more;
    fixed_text<2> first_date_more;
    bool have_first_call = false;

    talvor::speed_class speed_class = talvor::speed_class::none;

    // Doors.
    fixed_text<1> top_door;
    std::int32_t top_door_runs = 0;
    fixed_text<79> top_door_sentence;

    // Transfer rates and day span.
    bool have_transfer_line = false;  // a line that begins with Z or E was read
    rate_class rate_1200;
    rate_class rate_2400;
    rate_class rate_9600;
    rate_class rate_14400;
    // The days from the first call to the latest: while counting, 0 for one day; settled
    // (settle_day_span) to at least 1 before the record is painted or written at the end.
    std::int32_t day_span = 0;
};

// The rates of a speed class; none for speed_class::none.
inline rate_class* rates_of(call_stats& stats, speed_class c) {
    switch (c) {
    case speed_class::s1200: return &stats.rate_1200;
    case speed_class::s2400: return &stats.rate_2400;
    case speed_class::s9600: return &stats.rate_9600;
    case speed_class::s14400: return &stats.rate_14400;
    case speed_class::none: break;
    }
    return nullptr;
}
inline const rate_class* rates_of(const call_stats& stats, speed_class c) {
    return rates_of(const_cast<call_stats&>(stats), c);
}

}  // namespace talvor
