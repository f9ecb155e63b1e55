// The report's rows by name shared out between threads: a thread counting a chunk keeps
// the rows by name of the calls it settles, shared out by the names' hashes into one
// share per thread; thread t adds up share t of every chunk merged, so that each name's
// row is added to by one thread only, in a table of a few names, and the threads' tables
// hold no name twice. Part of the report's counter (report_parts.h), not of what the
// writers read.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"
#include "record/rows_by_name.h"
#include "record/report_series.h"

namespace talvor {

// What a call settled gave its caller's row: the row by name, added up later.
struct caller_call {
    std::size_t hash = 0;  // of the caller's name (rows_by_name::hash)
    call_moment moment;
    call_key key;
    report_day day = 0;
    bool dated = false;  // `day` is a real day
    std::uint8_t node = 0;
    std::uint32_t minutes = 0;  // of its "Minutes used:" lines
};

// Names with their hashes (rows_by_name::hash), one after another.
struct hashed_names {
    name_list names;
    std::vector<std::size_t> hashes;
    void clear() {
        names.clear();
        hashes.clear();
    }
};

// The rows by name that settled calls gave, kept in the order they came, to be added to
// a series later (add_deferred_rows).
struct deferred_name_rows {
    name_list callers;
    std::vector<caller_call> calls;  // calls[k] is a call of callers[k]
    hashed_names downloads, uploads;
    void clear() {
        callers.clear();
        calls.clear();
        downloads.clear();
        uploads.clear();
    }
};

// The share of a name of hash `hash` among `shares`.
inline std::size_t share_of(std::size_t hash, std::size_t shares) {
    // The hash's high bits: the tables' slots go by the low ones.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) >> 32) * shares >> 32);
}

// Distinct names taken by the tables of several threads, which hold no name twice: the
// report's bounds hold for all of them together.
struct names_taken {
    std::atomic<std::size_t> callers{0};
    std::atomic<std::size_t> files{0};
};

// Adds the rows by name kept from calls seen whole, in any order. With `taken`, the
// bounds count the names of every table that shares it.
void add_deferred_rows(report_series& total, const deferred_name_rows& rows, names_taken* taken = nullptr);

// The files of a call kept in the shares of their names.
inline void share_files(std::vector<deferred_name_rows>& shares, const name_list& files, bool uploads) {
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::size_t hash = rows_by_name<file_row>::hash(files[k]);
        deferred_name_rows& share = shares[share_of(hash, shares.size())];
        hashed_names& kept = uploads ? share.uploads : share.downloads;
        kept.names.add(files[k]);
        kept.hashes.push_back(hash);
    }
}

}  // namespace talvor
