// The transfer-rate sampler on arbitrary lines. The input is a sequence of lines separated
// by line feeds; the first byte of each picks the speed class of the latest connect, the
// rest (at most 95 characters, cut at a NUL as the log reader cuts it) is the line. After
// every line:
// - a line that does not begin with Z or E (either case) changes nothing, on screen or off;
// - otherwise the rate is what strtol reads from the four characters that begin four after
//   the first "bps", and it goes into the current class exactly when it lies in the class's
//   window: max, samples, sum and average follow; no other class changes;
// - every class's figures stay inside its window, and row 15 shows the eight figures in
//   the rate line's layout, never reaching column 80, nothing else on screen changing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "analysis/sample_rate.h"
#include "console/console.h"
#include "screen/rate_line.h"

namespace {

using talvor::call_stats;
using talvor::rate_class;
using talvor::speed_class;

[[noreturn]] void fault(const char* what, std::string_view line) {
    std::fprintf(stderr, "invariant broken: %s\nline: [%.*s]\n", what, static_cast<int>(line.size()), line.data());
    std::abort();
}

struct window_of_class {
    rate_class call_stats::*rates;
    std::uint32_t lowest, highest;
};

constexpr window_of_class windows[] = {
    {&call_stats::rate_1200, 50, 200},
    {&call_stats::rate_2400, 80, 500},
    {&call_stats::rate_9600, 500, 1250},
    {&call_stats::rate_14400, 800, 4500},
};

const window_of_class* window_for(speed_class c) {
    switch (c) {
    case speed_class::s1200: return &windows[0];
    case speed_class::s2400: return &windows[1];
    case speed_class::s9600: return &windows[2];
    case speed_class::s14400: return &windows[3];
    case speed_class::none: break;
    }
    return nullptr;
}

long rate_by_strtol(std::string_view line) {
    const std::size_t bps = line.find("bps");
    if (bps == std::string_view::npos || bps + 4 > line.size()) return 0;
    return std::strtol(std::string(line.substr(bps + 4, 4)).c_str(), nullptr, 10);
}

std::string expected_rate_line(const call_stats& s) {
    char text[160];
    std::snprintf(text, sizeof text, "BPS:avg/max \xFE 1200:%u/%u \xFE 2400:%u/%u \xFE 9600:%u/%u \xFE 14400:%u/%u   ",
                  s.rate_1200.average, s.rate_1200.max, s.rate_2400.average, s.rate_2400.max, s.rate_9600.average,
                  s.rate_9600.max, s.rate_14400.average, s.rate_14400.max);
    return text;
}

bool same_rows(const talvor::screen_model& a, const talvor::screen_model& b, int except_row) {
    for (int row = 1; row <= talvor::screen_rows; ++row)
        if (row != except_row && std::memcmp(a.cells[row - 1], b.cells[row - 1], sizeof a.cells[0]) != 0) return false;
    return true;
}

bool same_rates(const call_stats& a, const call_stats& b) {
    for (const window_of_class& w : windows)
        if (!(a.*w.rates == b.*w.rates)) return false;
    return true;
}

void check_line(talvor::console& con, call_stats& stats, std::string_view line) {
    const call_stats before = stats;
    const talvor::screen_model screen_before = con.model;
    // The sampler, then the rate line painted as the scan paints it for a transfer line.
    const bool transfer = talvor::is_transfer_line(line);
    talvor::sample_rate(stats, line);
    if (transfer) talvor::show_rate_line(con, stats);

    const char first = line.empty() ? '\0' : line.front();
    if (first != 'Z' && first != 'z' && first != 'E' && first != 'e') {
        if (!same_rates(before, stats)) fault("a line that is no transfer changed a rate class", line);
        if (!same_rows(screen_before, con.model, 0) || !(screen_before.window == con.model.window))
            fault("a line that is no transfer was painted", line);
        return;
    }

    const auto sample = static_cast<std::uint32_t>(rate_by_strtol(line));
    const window_of_class* current = window_for(stats.speed_class);
    for (const window_of_class& w : windows) {
        rate_class expected = before.*w.rates;
        if (&w == current && sample >= w.lowest && sample <= w.highest) {
            if (sample > expected.max) expected.max = sample;
            ++expected.samples;
            expected.sum += sample;
            expected.average = static_cast<std::uint32_t>(expected.sum / expected.samples);
        }
        const rate_class& got = stats.*w.rates;
        if (!(got == expected)) fault("a rate class did not take the sample as it should", line);
        if (got.samples > 0 && (got.max > w.highest || got.average < w.lowest || got.average > got.max))
            fault("a rate class left its window", line);
    }

    const std::string shown = expected_rate_line(stats);
    if (shown.size() > 79) fault("the rate line reaches column 80", shown);
    const std::string row = talvor::row_text(con.model, 15);
    if (row.compare(0, shown.size(), shown) != 0) fault("row 15 does not show the rates", row);
    if (!same_rows(screen_before, con.model, 15)) fault("sample_rate painted outside row 15", line);
    if (con.model.attr != screen_before.attr) fault("sample_rate changed the attribute", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static talvor::console con;
    call_stats stats;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.empty()) continue;
        stats.speed_class = static_cast<speed_class>(static_cast<unsigned char>(line.front()) % 5);
        line.remove_prefix(1);
        line = line.substr(0, 95);
        line = line.substr(0, line.find('\0'));
        check_line(con, stats, line);
    }
    return 0;
}
