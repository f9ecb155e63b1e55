// The report counter's own: adding counts up (modulo 2^32, as counting them one at a
// time wraps) and the steps its files share. Included by report_*.cpp only.
#pragma once

#include <algorithm>
#include <atomic>
#include <string_view>
#include <cstdint>
#include <vector>

#include "analysis/report_parts.h"

namespace talvor::report_adding {

inline void add(std::uint32_t& total, std::uint32_t later) { total += later; }  // wraps modulo 2^32

inline void add(day_row& total, const day_row& later) {
    add(total.calls, later.calls);
    add(total.new_users, later.new_users);
    add(total.downloads, later.downloads);
    add(total.uploads, later.uploads);
    add(total.doors, later.doors);
    add(total.messages, later.messages);
    add(total.bad_returns, later.bad_returns);
    for (std::size_t n = 0; n < total.node_calls.size(); ++n) add(total.node_calls[n], later.node_calls[n]);
    add(total.minutes, later.minutes);
    for (std::size_t e = 0; e < total.endings.size(); ++e) add(total.endings[e], later.endings[e]);
    total.download_bytes += later.download_bytes;
    total.upload_bytes += later.upload_bytes;
}

template <std::size_t rows, std::size_t columns>
void add(std::array<std::array<std::uint32_t, columns>, rows>& total,
         const std::array<std::array<std::uint32_t, columns>, rows>& later) {
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) add(total[r][c], later[r][c]);
}

inline void add(door_month& total, const door_month& later) {
    for (std::size_t k = 0; k < total.letters.size(); ++k) add(total.letters[k], later.letters[k]);
    add(total.runs, later.runs);
    add(total.bad_returns, later.bad_returns);
}

// A caller's days in order: those that came out of order sorted, merged into the rest and
// each kept once.
inline void order_days(caller_row& row) {
    if (row.days_in_order == row.days.size()) return;
    const auto middle = row.days.begin() + row.days_in_order;
    std::sort(middle, row.days.end());
    std::inplace_merge(row.days.begin(), middle, row.days.end());
    row.days.erase(std::unique(row.days.begin(), row.days.end()), row.days.end());
    row.days_in_order = static_cast<std::uint32_t>(row.days.size());
}

// `day` among the caller's days. A day after the last in order goes at the end; one
// before it (the log's dates went back) waits after them, to be put in order with the
// others that wait once they are as many as those in order: each day then costs a share
// of a sort rather than moving every later day up by one, and the days waiting are never
// more than those in order (and 64).
inline void add_day(caller_row& row, report_day day) {
    if (row.days_in_order == row.days.size() && (row.days.empty() || row.days.back() < day)) {
        row.days.push_back(day);
        ++row.days_in_order;
        return;
    }
    row.days.push_back(day);
    if (row.days.size() - row.days_in_order >= std::max<std::size_t>(row.days_in_order, 64)) order_days(row);
}

// The piece as a new one, `begun` at a "CALLER #" line or not, its buffers kept.
inline void restart(call_piece& p, bool begun) {
    p.open = true;
    p.begun = begun;
    p.called_at = false;
    p.name.clear();
    p.moment = {};
    p.node = 0;
    p.counts = {};
    if (p.door_lines) p.doors = {};
    p.door_lines = false;
    p.downloads.clear();
    p.uploads.clear();
    p.unnamed_downloads = p.unnamed_uploads = 0;
    p.speeds.clear();
    p.long_speeds.clear();
    p.local_logons = 0;
    for (std::uint64_t bits = p.rated_buckets; bits != 0; bits &= bits - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctzll(bits));
        p.rates[at / rate_buckets][at % rate_buckets] = 0;
    }
    p.rated_buckets = 0;
    if (p.rated) p.unclassed = {};
    p.rated = false;
    p.ending = call_ending::none;
    p.minutes_unread = p.transfers_without_bytes = 0;
}

// The row of `name`, or none past the bound (which is then noted). With `taken`, the
// bound counts the names of other tables too.
template <class Row>
Row* row_of(rows_by_name<Row>& rows, std::string_view name, std::size_t hash, std::size_t most, bool& too_many,
            std::atomic<std::size_t>* taken = nullptr) {
    if (const auto found = rows.find(name, hash); found != rows.end()) return &found->second;
    if (taken != nullptr ? taken->fetch_add(1, std::memory_order_relaxed) < most : rows.size() < most)
        return &rows.try_emplace(name, hash).first->second;
    too_many = true;
    return nullptr;
}

// A call of the caller `name`, and a download or upload of the file `name` (of hash
// `hash`), added to their rows; past the bounds, the series says so. With `taken`, the
// bounds count the names of the tables that share it.
inline void add_caller_call(report_series& s, std::string_view name, const caller_call& call,
                            std::atomic<std::size_t>* taken = nullptr) {
    caller_row* caller = row_of(s.callers, name, call.hash, most_report_callers, s.too_many_callers, taken);
    if (caller == nullptr) return;
    if (caller->calls == 0 || call.key < caller->first_key) {
        caller->first = call.moment;
        caller->first_key = call.key;
    }
    if (caller->calls == 0 || call.key > caller->last_key) {
        caller->last = call.moment;
        caller->last_key = call.key;
    }
    add(caller->calls, 1);
    add(caller->minutes, call.minutes);
    caller->nodes = static_cast<std::uint16_t>(caller->nodes | 1u << call.node);
    // Most calls are on the day of the caller's call before: the days are not looked at.
    if (call.dated && (caller->days.empty() || caller->day_added != call.day)) {
        add_day(*caller, call.day);
        caller->day_added = call.day;
    }
}

inline void add_file(report_series& s, std::string_view name, std::size_t hash, bool upload,
                     std::atomic<std::size_t>* taken = nullptr) {
    if (file_row* file = row_of(s.files, name, hash, most_report_files, s.too_many_files, taken))
        add(upload ? file->uploads : file->downloads, 1);
}

// The call `piece` is over: what it did goes into the series `s` (its rates settled
// already), through `cache`; its rows by name into the shares of `names` where they are
// kept for later.
void settle(report_series& s, settle_cache& cache, call_piece& piece, day_cache& days,
            std::vector<deferred_name_rows>* names = nullptr);

// A "CALLER #" line: the call before it is over. Out of count_report_line's way: most
// lines that come to it only count.
[[gnu::noinline]] void begin_call(report_part& part);

// How many names ahead the rows of a batch are asked for: the slot `ahead` names before
// a name is looked up, its row half as many before.
inline constexpr std::size_t prefetch_ahead = 16;

}  // namespace talvor::report_adding
