/*
 * Starts a thread for each job and joins them all, so control comes back only after the last job
 * has returned; a lone job runs directly on the calling thread.
 */
#include "driver/side_by_side.h"

#include <system_error>
#include <thread>

#include "system/threads.h"

namespace talvor {

void run_side_by_side(const std::vector<std::function<void()>>& jobs) {
    if (jobs.size() == 1) {
        jobs.front()();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    std::vector<const std::function<void()>*> here;  // no thread for them
    {
        const signals_kept_from_new_threads blocked;
        for (const std::function<void()>& job : jobs) {
            try {
                threads.emplace_back(job);
            } catch (const std::system_error&) {
                here.push_back(&job);
            }
        }
    }
    // Run before the joins, so these jobs overlap with the threads already started.
    for (const std::function<void()>* job : here) (*job)();
    for (std::thread& thread : threads) thread.join();
}

}  // namespace talvor
