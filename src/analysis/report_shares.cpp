/*
 * Replays the rows by name kept in a deferred_name_rows into a series, callers first and then
 * files, passing on each name's kept hash.
 */
#include "analysis/report_shares.h"

#include "analysis/report_adding.h"

namespace talvor {

using namespace report_adding;

namespace {

void add_files(report_series& s, const hashed_names& files, bool uploads, std::atomic<std::size_t>* taken) {
    const std::size_t n = files.names.size();
    for (std::size_t k = 0; k < n; ++k) {
        // A name's slot is asked for prefetch_ahead turns early and its row at half that distance;
        // the first prefetch_ahead names get no slot prefetch. The bounds tests keep both reads
        // inside `hashes`.
        if (k + prefetch_ahead < n) s.files.prefetch_slot(files.hashes[k + prefetch_ahead]);
        if (k + prefetch_ahead / 2 < n) s.files.prefetch_row(files.hashes[k + prefetch_ahead / 2]);
        add_file(s, files.names[k], files.hashes[k], uploads, taken);
    }
}

}  // namespace

void add_deferred_rows(report_series& total, const deferred_name_rows& rows, names_taken* taken) {
    const std::size_t n = rows.calls.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k + prefetch_ahead < n) total.callers.prefetch_slot(rows.calls[k + prefetch_ahead].hash);
        if (k + prefetch_ahead / 2 < n) total.callers.prefetch_row(rows.calls[k + prefetch_ahead / 2].hash);
        // callers[k] and calls[k] belong together by index alone, so both lists must have grown in
        // step.
        add_caller_call(total, rows.callers[k], rows.calls[k], taken != nullptr ? &taken->callers : nullptr);
    }
    // Downloads and uploads go into the one table `files`, so both share one count of names taken.
    add_files(total, rows.downloads, false, taken != nullptr ? &taken->files : nullptr);
    add_files(total, rows.uploads, true, taken != nullptr ? &taken->files : nullptr);
}

}  // namespace talvor
