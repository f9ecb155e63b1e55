// What the console costs the read loop per log line: a present() and a key poll when
// nothing is due, against the clock read and the poll() they avoid; and a frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "console/frame.h"
#include "console/monotonic_clock.h"
#include "console/posix_keyboard.h"
#include "console/terminal_view.h"

namespace {

using namespace talvor;

void BM_PresentWhenNoFrameIsDue(benchmark::State& state) {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    console con;
    terminal_view view(null_fd, terminal_size{80, 25});
    con.view = &view;
    console_refresh(con, true);
    for (auto _ : state) console_refresh(con);
    ::close(null_fd);
}
BENCHMARK(BM_PresentWhenNoFrameIsDue);

void BM_KeyWaitingWhenNoKeyIsTyped(benchmark::State& state) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    terminal_keyboard keys(fds[0]);
    for (auto _ : state) benchmark::DoNotOptimize(keys.key_waiting());
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_KeyWaitingWhenNoKeyIsTyped);

// A look for keys within the millisecond of the last one: a clock read.
void BM_LookForKeysWithinTheInterval(benchmark::State& state) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    terminal_keyboard keys(fds[0]);
    keys.look();
    for (auto _ : state) {
        keys.look();
        benchmark::DoNotOptimize(keys.key_waiting());
    }
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_LookForKeysWithinTheInterval);

// What the countdowns and the look interval avoid on most calls.
void BM_ClockRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(monotonic_ns());
}
BENCHMARK(BM_ClockRead);

void BM_PollSystemCall(benchmark::State& state) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    for (auto _ : state) {
        pollfd p{fds[0], POLLIN, 0};
        benchmark::DoNotOptimize(::poll(&p, 1, 0));
    }
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_PollSystemCall);

// One line's painting as the read loop does it: the line number, a refresh, a key poll.
void BM_LineNumberRefreshAndKeyPoll(benchmark::State& state) {
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    int fds[2];
    if (::pipe(fds) != 0) return;
    console con;
    terminal_view view(null_fd, terminal_size{80, 25});
    terminal_keyboard keys(fds[0]);
    con.view = &view;
    con.keys = &keys;
    std::int64_t line = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kbhit(con));
        window(con, 12, 2, 22, 2);
        put_decimal(con, line++);
        console_refresh(con);
    }
    ::close(null_fd);
    ::close(fds[0]);
    ::close(fds[1]);
}
BENCHMARK(BM_LineNumberRefreshAndKeyPoll);

void BM_FrameOfAWholeScreen(benchmark::State& state) {
    console con;
    for (int y = 1; y <= screen_rows; ++y) {
        window(con, 1, y, 80, y);
        textattr(con, static_cast<std::uint8_t>(9 + y % 7));
        for (int x = 1; x < screen_columns; ++x) put_text(con, std::string(1, static_cast<char>(0xb0 + x % 40)));
    }
    std::string out;
    for (auto _ : state) {
        shown_screen shown;
        out.clear();
        build_frame(out, shown, con.model, ~0u, terminal_size{80, 25});
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FrameOfAWholeScreen);

void BM_FrameOfOneChangedValue(benchmark::State& state) {
    console con;
    shown_screen shown;
    std::string out;
    build_frame(out, shown, con.model, ~0u, terminal_size{80, 25});
    std::int64_t line = 1;
    for (auto _ : state) {
        window(con, 12, 2, 22, 2);
        put_decimal(con, line++);
        out.clear();
        build_frame(out, shown, con.model, con.model.damaged_rows, terminal_size{80, 25});
        con.model.damaged_rows = 0;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FrameOfOneChangedValue);

}  // namespace

BENCHMARK_MAIN();
