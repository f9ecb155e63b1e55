#include "driver/parallel_scan.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/wrapping_add.h"
#include "driver/chunk_count.h"
#include "driver/log_chunks.h"
#include "driver/log_io.h"
#include "driver/side_by_side.h"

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

namespace {

// The threads' tables, which hold no name twice, and the rest of the series, added up
// into the first.
void add_thread_series(std::vector<report_series>& added) {
    std::size_t callers = 0, files = 0;
    for (const report_series& s : added) {
        callers += s.callers.size();
        files += s.files.size();
    }
    added[0].callers.reserve(callers);
    added[0].files.reserve(files);
    for (std::size_t t = 1; t < added.size(); ++t) add_report_series(added[0], std::move(added[t]));
}

}  // namespace

std::int64_t chunk_size_for(std::int64_t length, int threads) {
    return std::clamp(length / (std::max(threads, 1) * chunks_per_thread), smallest_chunk, largest_chunk);
}

threaded_count count_in_parallel(console& con, live_screen& live, call_stats& stats, log_reader& log, int threads,
                                 std::int64_t chunk_bytes, call_filter* filter, report_part* report, std::int64_t from) {
    // A compressed log is inflated in order, on one thread.
    if (log.gz || (from == 0 && !is_regular_file_at_start(log.fd))) return {};
    if (threads <= 0) threads = available_cores();
    const std::int64_t length = stats.log_length;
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
    const std::size_t count = chunks.size();
    if (static_cast<std::size_t>(threads) > count) threads = static_cast<int>(count);
    if (threads <= 1) return {};

    // Chunks are counted at most `ahead` beyond the last one merged, each into the slot
    // of its number modulo `ahead`: memory stays the same whatever the log's length.
    // The threads hand chunks over under one mutex, a few times per chunk.
    const std::size_t ahead = std::min(count, static_cast<std::size_t>(threads) * 2);
    std::vector<chunk_count> slots(ahead);
    struct hand_off {
        std::mutex mutex;
        std::condition_variable counted;  // a slot holds its chunk's count (for the merging thread)
        std::condition_variable freed;    // a slot was freed, or the threads are to stop
        std::vector<std::size_t> filled;  // by slot: the chunk it holds, plus 1 (0: none yet)
        std::size_t next = 0;             // the next chunk a thread takes
        std::size_t merged = 0;           // chunks merged: slots up to merged + ahead are free
        std::size_t needed = 0;           // chunks from here on are past the end of the text
        int waiting = 0;                  // threads waiting for a free slot
        // Share t of the rows by name of each chunk merged, for thread t to add to its
        // own series (they add in any order), and the buffers of the shares added.
        std::vector<std::deque<deferred_name_rows>> merged_names;
        std::vector<deferred_name_rows> free_names;
    } shared;
    const auto shares = static_cast<std::size_t>(threads);
    shared.merged_names.resize(shares);
    std::vector<report_series> added(shares);  // by thread: the names of its share
    names_taken taken;
    // Thread t adds the share handed to it of each chunk merged so far, one chunk's at a
    // time, outside the lock; the buffers go back for the chunks still to count.
    auto add_merged_names = [&](std::size_t t) {
        deferred_name_rows share;
        for (bool added_one = false;; added_one = true) {
            {
                const std::lock_guard<std::mutex> lock(shared.mutex);
                if (added_one) shared.free_names.push_back(std::move(share));
                if (shared.merged_names[t].empty()) return;
                share = std::move(shared.merged_names[t].front());
                shared.merged_names[t].pop_front();
            }
            add_deferred_rows(added[t], share, &taken);
        }
    };
    // The buffers a thread's next chunk keeps its shares in.
    auto take_free_names = [&](std::vector<deferred_name_rows>& spare) {
        while (spare.size() < shares && !shared.free_names.empty()) {
            spare.push_back(std::move(shared.free_names.back()));
            shared.free_names.pop_back();
        }
    };
    shared.filled.assign(ahead, 0);
    shared.needed = count;
    const int fd = log.fd;
    const date_window* window = filter != nullptr ? &filter->window : nullptr;
    auto work = [&](std::size_t t) {
        std::unique_ptr<chunk_counter> counter;
        for (;;) {
            if (report != nullptr) add_merged_names(t);
            std::size_t k;
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                if (counter && report != nullptr) take_free_names(counter->spare_names);
                k = shared.next++;
                ++shared.waiting;
                shared.freed.wait(lock, [&] { return k >= shared.needed || k < shared.merged + ahead; });
                --shared.waiting;
                if (k >= shared.needed) break;
            }
            chunk_count& slot = slots[k % ahead];
            try {
                if (!counter) {
                    counter = std::make_unique<chunk_counter>();
                    counter->name_shares = shares;
                }
                if (window != nullptr)
                    count_chunk_in_window(*counter, fd, chunks[k], worker_block, *window, slot, report != nullptr);
                else
                    count_chunk(*counter, fd, chunks[k], worker_block, slot, report != nullptr);
            } catch (const std::bad_alloc&) {
                slot.complete = false;  // the read loop takes over there
            }
            {
                const std::lock_guard<std::mutex> lock(shared.mutex);
                shared.filled[k % ahead] = k + 1;
            }
            shared.counted.notify_one();
        }
        if (counter) close_log(counter->reader);
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(threads));
    {
        const signals_kept_from_new_threads blocked;
        try {
            for (std::size_t t = 0; t < static_cast<std::size_t>(threads); ++t) workers.emplace_back(work, t);
        } catch (const std::system_error&) {
        }
    }
    if (workers.empty()) return {};  // no thread at all: read it line by line after all

    merged_lines merged;
    merged.lines = static_cast<std::uint32_t>(wrapping_add(stats.line_number, -1));  // read before `from`
    merged.position = from;
    threaded_count result{true, to_end_of_file};
    // Where the read loop would take over: the next chunk's first line, or its first call.
    std::int64_t next_from = from;
    // The chunks from `k` on are not needed (the text ended before them, or the read loop
    // reads them): the threads stop once they have counted what they hold.
    auto stop_at = [&](std::size_t k) {
        {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            shared.needed = k;
            shared.merged = count;
        }
        shared.freed.notify_all();
    };
    // A key waiting: the read loop goes on from chunk k's first line and takes it there.
    auto key_at = [&](std::size_t k) {
        look_for_keys(con);
        if (!kbhit(con)) return false;
        result.handed_over = next_from;
        stop_at(k);
        return true;
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (key_at(k)) [[unlikely]]
            break;
        // Waiting for the chunk, the keyboard is looked at every key_look_wait.
        bool ready = false;
        while (!ready) {
            {
                std::unique_lock<std::mutex> lock(shared.mutex);
                ready = shared.counted.wait_for(lock, key_look_wait, [&] { return shared.filled[k % ahead] == k + 1; });
            }
            if (!ready && key_at(k)) break;
        }
        if (!ready) break;
        chunk_count& chunk = slots[k % ahead];
        if (!chunk.complete) [[unlikely]] {  // the read loop counts it and the rest
            result.handed_over = next_from;
            stop_at(k);
            break;
        }
        std::vector<deferred_name_rows> chunk_names;
        merge_chunk(con, live, stats, merged, chunk, report, filter, report != nullptr ? &chunk_names : nullptr);
        if (!chunk_names.empty()) {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            for (std::size_t t = 0; t < shares; ++t) shared.merged_names[t].push_back(std::move(chunk_names[t]));
        }
        next_from = window != nullptr ? chunk.calls_end : k + 1 < count ? chunks[k + 1].from : to_end_of_file;
        if (chunk.end == reader_end::read_error) {
            log.ended = chunk.end;
            log.error = chunk.error;
        }
        if (ends_text(chunk)) {
            stop_at(k + 1);
            break;
        }
        // The slot is free for the chunk `ahead` places on.
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            shared.merged = k + 1;
            wake = shared.waiting > 0;
        }
        if (wake) shared.freed.notify_all();
        if (frame_due(con)) {
            paint_live_screen(con, live, stats, merged.position);
            console_refresh(con, true);
        }
    }
    for (std::thread& worker : workers) worker.join();
    // The end of the text ends the last call; the read loop settles it where it takes over.
    if (filter != nullptr && result.handed_over == to_end_of_file) {
        if (const filter_step step = finish_call_filter(*filter, stats); step.put_back) {
            if (report != nullptr) drop_open_call(*report);
            note_put_back(con, live, stats, step.rates_changed);
        }
    }
    if (report != nullptr) {  // what is left, each thread's at once, and what each thread added up
        std::vector<std::function<void()>> rest;
        for (std::size_t t = 0; t < added.size(); ++t)
            if (!shared.merged_names[t].empty())
                rest.emplace_back([&add_merged_names, t] { add_merged_names(t); });
        run_side_by_side(rest);
        add_thread_series(added);
        add_report_series(added[0], std::move(report->series));
        replace_report_series(*report, std::move(added[0]));
    }
    paint_live_screen(con, live, stats, merged.position);
    return result;
}

}  // namespace talvor
