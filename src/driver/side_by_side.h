// Jobs run at once, each on a thread of its own, for work after the threads' count that
// would otherwise run on one (adding up the threads' sums, building the outputs).
#pragma once

#include <functional>
#include <vector>

namespace talvor {

// Runs every job, each on a new thread where one can be started (the rest on this one),
// and returns when all are done. Signals go to this thread, as without threads. The jobs
// must not throw.
void run_side_by_side(const std::vector<std::function<void()>>& jobs);

}  // namespace talvor
