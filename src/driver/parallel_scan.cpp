#include "driver/parallel_scan.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "driver/chunk_count.h"
#include "driver/log_chunks.h"
#include "driver/log_io.h"

namespace talvor {

namespace {

// Each thread's block: small enough that fifteen of them keep the run's memory low.
constexpr std::size_t worker_block = 64 * 1024;
// Chunks per thread: enough that threads that finish early find more to do, and that
// the last chunks, counted while other threads have nothing left, are short.
constexpr std::int64_t chunks_per_thread = 16;

}  // namespace

threaded_count count_in_parallel(console& con, call_stats& stats, log_reader& log, int threads,
                                 std::int64_t chunk_bytes) {
    // A compressed log is inflated in order, on one thread.
    if (log.gz || !is_regular_file_at_start(log.fd)) return {};
    if (threads <= 0) threads = available_cores();
    const std::int64_t length = stats.log_length;
    if (chunk_bytes <= 0) chunk_bytes = std::max(smallest_chunk, length / (threads * chunks_per_thread));
    if (threads == 1 || length <= chunk_bytes) return {};

    const std::vector<log_chunk> chunks = split_log(log.fd, length, chunk_bytes);
    const std::size_t count = chunks.size();
    if (static_cast<std::size_t>(threads) > count) threads = static_cast<int>(count);
    if (threads <= 1) return {};

    // Chunks are counted at most `ahead` beyond the last one merged, each into the slot
    // of its number modulo `ahead`: memory stays the same whatever the log's length.
    const std::size_t ahead = std::min(count, static_cast<std::size_t>(threads) * 2);
    std::vector<chunk_count> slots(ahead);
    const std::unique_ptr<std::atomic<std::size_t>[]> filled(new std::atomic<std::size_t>[ahead]());  // chunk + 1
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> merged_chunks{0};
    std::atomic<std::size_t> needed{count};  // chunks from here on are past the end of the text
    const int fd = log.fd;
    auto work = [&] {
        std::unique_ptr<chunk_counter> counter;
        for (;;) {
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            for (std::size_t m = merged_chunks.load(std::memory_order_acquire); m + ahead <= k;
                 m = merged_chunks.load(std::memory_order_acquire))
                merged_chunks.wait(m, std::memory_order_acquire);
            if (k >= needed.load(std::memory_order_acquire)) break;
            chunk_count& slot = slots[k % ahead];
            try {
                if (!counter) counter = std::make_unique<chunk_counter>();
                count_chunk(*counter, fd, chunks[k], worker_block, slot);
            } catch (const std::bad_alloc&) {
                slot.complete = false;  // the read loop takes over there
            }
            filled[k % ahead].store(k + 1, std::memory_order_release);
            filled[k % ahead].notify_one();
        }
        if (counter) close_log(counter->reader);
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    {
        const signals_kept_from_new_threads blocked;
        try {
            for (int t = 0; t < threads; ++t) workers.emplace_back(work);
        } catch (const std::system_error&) {
        }
    }
    if (workers.empty()) return {};  // no thread at all: read it line by line after all

    live_screen live;
    start_live_screen(live, con, stats);
    merged_lines merged;
    threaded_count result{true, to_end_of_file};
    // The read loop goes on from chunk k's first line; the threads stop.
    auto hand_over = [&](std::size_t k) {
        result.handed_over = chunks[k].from;
        needed.store(k, std::memory_order_release);
        merged_chunks.store(count, std::memory_order_release);
        merged_chunks.notify_all();
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (kbhit(con)) [[unlikely]] {  // the read loop takes over at this chunk's first line
            hand_over(k);
            break;
        }
        std::atomic<std::size_t>& slot_filled = filled[k % ahead];
        for (std::size_t f = slot_filled.load(std::memory_order_acquire); f != k + 1;
             f = slot_filled.load(std::memory_order_acquire))
            slot_filled.wait(f, std::memory_order_acquire);
        chunk_count& chunk = slots[k % ahead];
        if (!chunk.complete) [[unlikely]] {  // the read loop counts it and the rest
            hand_over(k);
            break;
        }
        merge_chunk(live, stats, merged, chunk);
        const bool last = ends_text(chunk);
        if (last) needed.store(k + 1, std::memory_order_release);
        if (chunk.end == reader_end::read_error) {
            log.ended = chunk.end;
            log.error = chunk.error;
        }
        // The slot is free for the chunk `ahead` places on (or, at the end of the text,
        // every waiting thread goes and finds it is not needed).
        merged_chunks.store(last ? count : k + 1, std::memory_order_release);
        merged_chunks.notify_all();
        if (last) break;
        if (frame_due(con)) {
            paint_live_screen(con, live, stats, merged.position);
            console_refresh(con, true);
        }
    }
    for (std::thread& worker : workers) worker.join();
    paint_live_screen(con, live, stats, merged.position);
    return result;
}

}  // namespace talvor
