// The readouts painted after every log line: progress and free memory, against the plain
// repaint of every cell.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "record/call_stats.h"
#include "screen/plain_readouts.h"
#include "screen/progress.h"
#include "screen/status_screen.h"

namespace {

using namespace talvor;

std::uint64_t fixed_memory() { return 3'000'000'000; }

struct screen {
    console con;
    call_stats stats;
    screen() {
        con.memory = fixed_memory;
        draw_banner(con);
        draw_status_screen(con);
        stats.log_length = 1'000'000'000;
    }
};

// The same position on every call: the percentage and bar do not change.
void progress_unchanged(benchmark::State& state) {
    screen s;
    const std::int64_t position = s.stats.log_length * state.range(0) / 100;
    for (auto _ : state) {
        show_progress(s.con, s.stats, position);
        benchmark::DoNotOptimize(s.con.model.cells[22][5]);
    }
}
BENCHMARK(progress_unchanged)->Arg(0)->Arg(50)->Arg(100);

void plain_progress_unchanged(benchmark::State& state) {
    screen s;
    const std::int64_t position = s.stats.log_length * state.range(0) / 100;
    for (auto _ : state) {
        testing::plain_progress(s.con, s.stats, position);
        benchmark::DoNotOptimize(s.con.model.cells[22][5]);
    }
}
BENCHMARK(plain_progress_unchanged)->Arg(0)->Arg(50)->Arg(100);

// A scan of a log of 40-byte lines from start to end, one call per line.
void progress_scan(benchmark::State& state) {
    screen s;
    s.stats.log_length = 40 * state.range(0);
    std::int64_t position = 0;
    for (auto _ : state) {
        position += 40;
        if (position > s.stats.log_length) position = 40;
        show_progress(s.con, s.stats, position);
        benchmark::DoNotOptimize(s.con.model.cells[22][5]);
    }
}
BENCHMARK(progress_scan)->Arg(1000)->Arg(1'000'000);

void plain_progress_scan(benchmark::State& state) {
    screen s;
    s.stats.log_length = 40 * state.range(0);
    std::int64_t position = 0;
    for (auto _ : state) {
        position += 40;
        if (position > s.stats.log_length) position = 40;
        testing::plain_progress(s.con, s.stats, position);
        benchmark::DoNotOptimize(s.con.model.cells[22][5]);
    }
}
BENCHMARK(plain_progress_scan)->Arg(1000)->Arg(1'000'000);

void free_memory_unchanged(benchmark::State& state) {
    screen s;
    for (auto _ : state) {
        show_free_memory(s.con, s.stats);
        benchmark::DoNotOptimize(s.con.model.cells[23][73]);
    }
}
BENCHMARK(free_memory_unchanged);

void plain_free_memory_unchanged(benchmark::State& state) {
    screen s;
    for (auto _ : state) {
        testing::plain_free_memory(s.con, s.stats);
        benchmark::DoNotOptimize(s.con.model.cells[23][73]);
    }
}
BENCHMARK(plain_free_memory_unchanged);

// The system's own figure, as a real run reads it.
void free_memory_of_the_system(benchmark::State& state) {
    screen s;
    s.con.memory = nullptr;
    for (auto _ : state) {
        show_free_memory(s.con, s.stats);
        benchmark::DoNotOptimize(s.con.model.cells[23][73]);
    }
}
BENCHMARK(free_memory_of_the_system);

// What any painter pays that leaves window and cursor where a write of one cell does.
void one_cell_write(benchmark::State& state) {
    screen s;
    for (auto _ : state) {
        window(s.con, 30, 23, 31, 23);
        put_text(s.con, std::string_view("\xB2", 1));
        benchmark::DoNotOptimize(s.con.model.cells[22][29]);
    }
}
BENCHMARK(one_cell_write);

}  // namespace
