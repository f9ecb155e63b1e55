/*
 * Worker threads draw chunk numbers in rising order and sleep until the slot of theirs is free;
 * the merging thread sleeps until a slot holds the chunk it wants, then frees it. One mutex guards
 * the changing counters, and each direction has its own condition variable.
 */
#include "driver/chunk_queue.h"

#include <system_error>

#include "system/threads.h"

namespace talvor {

chunk_queue::chunk_queue(std::size_t count, std::size_t ahead)
    : count_(count), ahead_(ahead), filled_(ahead, 0), needed_(count) {}

bool chunk_queue::take(std::size_t& k) {
    std::unique_lock<std::mutex> lock(mutex_);
    k = next_++;
    ++waiting_;
    // With ahead_ 4 and merged_ 2, chunk 5 passes but chunk 6 sleeps until merged(2) raises
    // merged_ to 3.
    freed_.wait(lock, [&] { return k >= needed_ || k < merged_ + ahead_; });
    --waiting_;
    return k < needed_;
}

void chunk_queue::counted(std::size_t k) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        filled_[k % ahead_] = k + 1;
    }
    counted_.notify_one();
}

bool chunk_queue::wait_counted(std::size_t k, std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return counted_.wait_for(lock, wait, [&] { return filled_[k % ahead_] == k + 1; });
}

void chunk_queue::merged(std::size_t k) {
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        merged_ = k + 1;
        wake = waiting_ > 0;
    }
    if (wake) freed_.notify_all();
}

void chunk_queue::stop_at(std::size_t k) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        needed_ = k;
        // Lets every k below count_ through at once; those from needed_ on then return false.
        merged_ = count_;
    }
    freed_.notify_all();
}

std::vector<std::thread> start_workers(std::size_t threads, const std::function<void(std::size_t)>& work) {
    std::vector<std::thread> workers;
    workers.reserve(threads);
    const signals_kept_from_new_threads blocked;
    try {
        for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work, t);
    } catch (const std::system_error&) {
    }
    return workers;
}

}  // namespace talvor
