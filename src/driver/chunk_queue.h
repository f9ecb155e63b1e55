// The hand-off between the threads that count chunks and the thread that merges them in
// file order: chunk k is counted into slot k modulo `ahead`, at most `ahead` chunks
// beyond the last one merged, so that memory stays the same whatever the log's length.
// The threads hand chunks over under one mutex, a few times per chunk.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace talvor {

class chunk_queue {
public:
    chunk_queue(std::size_t count, std::size_t ahead);

    std::size_t ahead() const { return ahead_; }

    // A counting thread: the next chunk to count, once its slot is free; false where no
    // chunk is needed any more.
    bool take(std::size_t& k);
    // ... chunk k is in its slot.
    void counted(std::size_t k);

    // The merging thread: true once chunk k is in its slot, false where it is not within
    // `wait`.
    bool wait_counted(std::size_t k, std::chrono::milliseconds wait);
    // ... chunk k is merged: its slot is free for the chunk `ahead` places on.
    void merged(std::size_t k);
    // ... the chunks from k on are not needed: the threads stop once they have counted
    // what they hold.
    void stop_at(std::size_t k);

private:
    std::size_t count_, ahead_;
    std::mutex mutex_;
    std::condition_variable counted_;  // a slot holds its chunk's count (for the merging thread)
    std::condition_variable freed_;    // a slot was freed, or the threads are to stop
    std::vector<std::size_t> filled_;  // by slot: the chunk it holds, plus 1 (0: none yet)
    std::size_t next_ = 0;             // the next chunk a thread takes
    std::size_t merged_ = 0;           // chunks merged: slots up to merged + ahead are free
    std::size_t needed_;               // chunks from here on are past the end of the text
    int waiting_ = 0;                  // threads waiting for a free slot
};

// Starts `threads` threads running work(t), t = 0 to threads - 1, with the signals the
// program handles kept from them; as many as could be started.
std::vector<std::thread> start_workers(std::size_t threads, const std::function<void(std::size_t)>& work);

}  // namespace talvor
