// count_in_parallel on a sink put together for one call, as the tests hold it against
// the line-by-line count: the run's own consumers on these places.
#pragma once

#include "driver/parallel_scan.h"
#include "driver/scan_consumers.h"

namespace talvor {

// With `report`, the report's series are counted and added to it.
inline threaded_count count_in_parallel(console& con, live_screen& live, call_stats& stats, log_reader& log,
                                        int threads, std::int64_t chunk_bytes, call_filter* filter = nullptr,
                                        report_part* report = nullptr, std::int64_t from = 0) {
    run_sink sink({con, live, stats, report});
    return count_in_parallel(sink, log, threads, chunk_bytes, filter, from);
}

}  // namespace talvor
