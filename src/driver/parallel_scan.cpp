#include "driver/parallel_scan.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "analysis/wrapping_add.h"
#include "driver/chunk_count.h"
#include "driver/chunk_queue.h"
#include "driver/log_chunks.h"
#include "system/log_io.h"
#include "system/threads.h"

namespace talvor {

namespace {

// Each thread's block: small enough that fifteen of them keep the run's memory low.
constexpr std::size_t worker_block = 64 * 1024;
// Chunks per thread: enough that threads that finish early find more to do, and that
// the last chunks, counted while other threads have nothing left, are short.
constexpr std::int64_t chunks_per_thread = 16;
// How long the merging thread waits for a chunk before it looks at the keyboard again:
// well within a frame.
constexpr std::chrono::milliseconds key_look_wait{5};

}  // namespace

std::int64_t chunk_size_for(std::int64_t length, int threads) {
    return std::clamp(length / (std::max(threads, 1) * chunks_per_thread), smallest_chunk, largest_chunk);
}

namespace {

// The chunks counted by `threads` threads into the parts of the consumers On of `sink`,
// merged in file order by the calling thread.
template <class... On>
threaded_count count_chunks(run_sink& sink, log_reader& log, const std::vector<log_chunk>& chunks,
                            std::size_t threads, call_filter* filter, std::int64_t from) {
    sink_feed<run_sink, On...> feed{sink};
    call_stats& stats = sink.places.stats;
    console& con = sink.places.con;
    const std::size_t count = chunks.size();
    const std::size_t ahead = std::min(count, threads * 2);
    chunk_queue queue(count, ahead);
    std::vector<chunk_count<On...>> slots(ahead);
    feed.threads_begin(threads);
    const int fd = log.fd;
    const date_window* dates = filter != nullptr ? &filter->dates : nullptr;
    auto work = [&](std::size_t t) {
        std::unique_ptr<chunk_counter<On...>> counter;
        for (std::size_t k = 0;;) {
            if (counter) counter->threads.between_chunks();
            if (!queue.take(k)) break;
            chunk_count<On...>& slot = slots[k % ahead];
            try {
                if (!counter) counter = std::make_unique<chunk_counter<On...>>(sink, t);
                if (dates != nullptr)
                    count_chunk_in_dates(*counter, fd, chunks[k], worker_block, *dates, slot);
                else
                    count_chunk(*counter, fd, chunks[k], worker_block, slot);
            } catch (const std::bad_alloc&) {
                slot.complete = false;  // the read loop takes over there
            }
            queue.counted(k);
        }
        if (counter) close_log(counter->reader);
    };
    std::vector<std::thread> workers = start_workers(threads, work);
    if (workers.empty()) return {};  // no thread at all: read it line by line after all

    merged_lines merged;
    merged.lines = static_cast<std::uint32_t>(wrapping_add(stats.line_number, -1));  // read before `from`
    merged.position = from;
    threaded_count result{true, to_end_of_file};
    // Where the read loop would take over: the next chunk's first line, or its first call.
    std::int64_t next_from = from;
    // A key waiting: the read loop goes on from chunk k's first line and takes it there.
    auto key_at = [&](std::size_t k) {
        look_for_keys(con);
        if (!kbhit(con)) return false;
        result.handed_over = next_from;
        queue.stop_at(k);
        return true;
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (key_at(k)) [[unlikely]]
            break;
        // Waiting for the chunk, the keyboard is looked at every key_look_wait.
        bool ready = false;
        while (!ready) {
            ready = queue.wait_counted(k, key_look_wait);
            if (!ready && key_at(k)) break;
        }
        if (!ready) break;
        chunk_count<On...>& chunk = slots[k % ahead];
        if (!chunk.complete) [[unlikely]] {  // the read loop counts it and the rest
            result.handed_over = next_from;
            queue.stop_at(k);
            break;
        }
        merge_chunk(feed, stats, merged, chunk, filter);
        next_from = dates != nullptr ? chunk.calls_end : k + 1 < count ? chunks[k + 1].from : to_end_of_file;
        if (chunk.end == reader_end::read_error) {
            log.ended = chunk.end;
            log.error = chunk.error;
        }
        if (ends_text(chunk.end)) {
            queue.stop_at(k + 1);
            break;
        }
        queue.merged(k);
        if (frame_due(con)) {
            paint_live_screen(con, sink.places.live, stats, merged.position);
            console_refresh(con, true);
        }
    }
    for (std::thread& worker : workers) worker.join();
    // The end of the text ends the last call; the read loop settles it where it takes over.
    if (filter != nullptr && result.handed_over == to_end_of_file) window_end(feed, *filter, stats);
    feed.threads_end();
    paint_live_screen(con, sink.places.live, stats, merged.position);
    return result;
}

}  // namespace

threaded_count count_in_parallel(run_sink& sink, log_reader& log, int threads, std::int64_t chunk_bytes,
                                 call_filter* filter, std::int64_t from) {
    // A compressed log is inflated in order, on one thread.
    if (log.gz || (from == 0 && !is_regular_file_at_start(log.fd))) return {};
    if (threads <= 0) threads = available_cores();
    const std::int64_t length = sink.places.stats.log_length;
    // Chunks of the size for the log, the last ones (as many as there are threads) a
    // quarter as long: the threads run out of chunks at nearly the same moment.
    std::int64_t end_size = 0;
    if (chunk_bytes <= 0) {
        chunk_bytes = chunk_size_for(length, threads);
        if (chunk_bytes / 4 >= smallest_chunk) end_size = chunk_bytes / 4;
    }
    if (threads == 1 || length - from <= chunk_bytes) return {};

    const std::vector<log_chunk> chunks =
        split_log(log.fd, length, chunk_bytes, from, end_size, end_size * 4 * threads);
    if (static_cast<std::size_t>(threads) > chunks.size()) threads = static_cast<int>(chunks.size());
    if (threads <= 1) return {};
    threaded_count result;
    with_consumers_on(sink, [&]<class... On>(consumer_list<On...>) {
        result = count_chunks<On...>(sink, log, chunks, static_cast<std::size_t>(threads), filter, from);
    });
    return result;
}

}  // namespace talvor
