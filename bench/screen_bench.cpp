// What painting the live cells from the record costs, once per frame: after a frame's
// worth of counting (many counters changed) and when nothing changed since the last.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "record/call_stats.h"
#include "screen/live_screen.h"
#include "screen/status_screen.h"

namespace {

using namespace talvor;

std::uint64_t fixed_memory() { return 3'000'000'000; }

struct screen {
    console con;
    call_stats stats;
    live_screen live;
    screen() {
        con.memory = fixed_memory;
        draw_banner(con);
        draw_status_screen(con);
        stats.log_length = 1'000'000'000;
        start_live_screen(live, con, stats);
        bump(stats.line_number);
        note_line(live, stats, line_changes{}, "");
    }
};

void paint_after_many_counts(benchmark::State& state) {
    screen s;
    std::int64_t position = 0;
    for (auto _ : state) {
        for (std::int32_t& n : s.stats.counts.values) n += 7;
        s.stats.line_number += 300;
        position += 12'000;
        paint_live_screen(s.con, s.live, s.stats, position % s.stats.log_length);
        benchmark::DoNotOptimize(s.con.model.cells[3][9]);
    }
}
BENCHMARK(paint_after_many_counts);

void paint_unchanged(benchmark::State& state) {
    screen s;
    for (auto _ : state) {
        paint_live_screen(s.con, s.live, s.stats, 500'000'000);
        benchmark::DoNotOptimize(s.con.model.cells[3][9]);
    }
}
BENCHMARK(paint_unchanged);

}  // namespace
