#include "analysis/report_parts.h"

#include <algorithm>
#include <iterator>

#include "analysis/date_window.h"
#include "analysis/report_adding.h"
#include "analysis/report_count.h"

namespace talvor {

using namespace report_adding;

namespace {

using report_adding::add;

// The samples kept as each class would take them, given to class `c`.
void settle_class(rate_histogram& rates, rate_histogram& unclassed, speed_class c) {
    if (c != speed_class::none) {
        const auto k = static_cast<std::size_t>(c) - 1;
        for (std::size_t b = 0; b < rates[k].size(); ++b) add(rates[k][b], unclassed[k][b]);
    }
    unclassed = {};
}

// A call's rates: only the buckets that hold a sample are added or cleared.
void add_rates(call_piece& piece, const call_piece& later) {
    for (std::uint64_t bits = later.rated_buckets; bits != 0; bits &= bits - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctzll(bits));
        add(piece.rates[at / rate_buckets][at % rate_buckets], later.rates[at / rate_buckets][at % rate_buckets]);
    }
    piece.rated_buckets |= later.rated_buckets;
}

void add_rates(rate_histogram& total, const call_piece& piece) {
    for (std::uint64_t bits = piece.rated_buckets; bits != 0; bits &= bits - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctzll(bits));
        add(total[at / rate_buckets][at % rate_buckets], piece.rates[at / rate_buckets][at % rate_buckets]);
    }
}

void settle_class(call_piece& piece, speed_class c) {
    if (!piece.rated) return;
    if (c != speed_class::none) {
        const auto k = static_cast<std::size_t>(c) - 1;
        for (std::size_t b = 0; b < piece.rates[k].size(); ++b)
            if (piece.unclassed[k][b] != 0) {
                add(piece.rates[k][b], piece.unclassed[k][b]);
                piece.rated_buckets |= std::uint64_t{1} << (k * rate_buckets + b);
            }
    }
    piece.unclassed = {};
    piece.rated = false;
}

void add(caller_row& total, caller_row& later) {
    if (later.calls == 0) return;
    if (total.calls == 0 || later.first_key < total.first_key) {
        total.first = later.first;
        total.first_key = later.first_key;
    }
    if (total.calls == 0 || later.last_key > total.last_key) {
        total.last = later.last;
        total.last_key = later.last_key;
    }
    add(total.calls, later.calls);
    add(total.minutes, later.minutes);
    total.nodes |= later.nodes;
    if (later.days.empty()) return;
    total.day_added = later.day_added;
    order_days(total);
    order_days(later);
    if (total.days.empty() || total.days.back() < later.days.front()) {
        total.days.insert(total.days.end(), later.days.begin(), later.days.end());
        total.days_in_order = static_cast<std::uint32_t>(total.days.size());
        return;
    }
    std::vector<report_day> both;
    both.reserve(total.days.size() + later.days.size());
    std::set_union(total.days.begin(), total.days.end(), later.days.begin(), later.days.end(), std::back_inserter(both));
    total.days = std::move(both);
    total.days_in_order = static_cast<std::uint32_t>(total.days.size());
}

// The day and month of `moment`, through the cache.
const day_cache& day_of(day_cache& cache, const call_moment& moment) {
    if (!cache.set || !(cache.date == moment.date)) {
        cache.date = moment.date;
        cache.day = real_day(moment);
        cache.month = cache.day ? month_index(*cache.day) : 0;
        cache.set = true;
    }
    return cache;
}

// The cache, for settling into `s`: emptied where it was kept for another series.
settle_cache& cache_for(settle_cache& cache, const report_series& s) {
    if (cache.of != &s) {
        cache.speeds.clear();
        cache.day_row_of = nullptr;
        cache.door_month_of = nullptr;
        cache.of = &s;
    }
    return cache;
}

day_row& day_row_of(report_series& s, settle_cache& cache, report_day day) {
    if (cache.day_row_of == nullptr || cache.day != day) {
        cache.day = day;
        cache.day_row_of = &s.days[day];
    }
    return *cache.day_row_of;
}

// The doors of `month` (year * 12 + month - 1), through the cache: a century's months are
// a tree some eleven deep, and the calls of a month come together.
door_month& door_month_of(report_series& s, settle_cache& cache, std::int32_t month) {
    if (cache.door_month_of == nullptr || cache.month != month) {
        cache.month = month;
        cache.door_month_of = &s.door_months[month];
    }
    return *cache.door_month_of;
}

// The digits of the speed of `key` (speed_key).
std::string speed_of_key(std::uint64_t key) {
    std::string digits(key % 32, '0');
    for (std::uint64_t value = key / 32, k = digits.size(); k > 0 && value != 0; value /= 10)
        digits[--k] = static_cast<char>('0' + value % 10);
    return digits;
}

// The count of connects at the speed of `key` (speed_key), through the cache for the first
// speeds seen.
std::uint32_t& speed_count(report_series& s, settle_cache& cache, std::uint64_t key) {
    constexpr std::size_t most_kept = 64;
    std::vector<settle_cache::speed_count>& kept = cache.speeds;
    for (const settle_cache::speed_count& k : kept)
        if (k.key == key) return *k.count;
    std::uint32_t& count = s.speeds[speed_of_key(key)];
    if (kept.size() < most_kept) kept.push_back({key, &count});
    return count;
}

}  // namespace

void report_adding::settle(report_series& s, settle_cache& kept, call_piece& piece, day_cache& days,
                           std::vector<deferred_name_rows>* names) {
    if (!piece.open) return;
    piece.open = false;
    settle_cache& cache = cache_for(kept, s);
    const day_cache& dated = day_of(days, piece.moment);
    const std::optional<report_day> day = dated.day;
    day_row& row = !piece.begun ? s.before_calls : day ? day_row_of(s, cache, *day) : s.undated;
    add(row, piece.counts);
    if (piece.door_lines)
        add(day && piece.begun ? door_month_of(s, cache, dated.month) : s.undated_doors, piece.doors);
    if (!piece.begun && piece.ending != call_ending::none)  // the end of a call begun before the log
        add(row.endings[static_cast<std::size_t>(piece.ending)], 1);
    add(s.minutes_unread, piece.minutes_unread);
    add(s.transfers_without_bytes, piece.transfers_without_bytes);
    if (piece.begun) {
        add(row.calls, 1);
        add(row.node_calls[static_cast<std::size_t>(piece.node)], 1);
        if (!piece.called_at)
            add(s.calls_without_date, 1);
        else if (!day)
            add(s.calls_bad_date, 1);
        const auto weekday = static_cast<std::size_t>(day ? weekday_of(*day) : 0);
        const int hour = real_hour(piece.moment);
        const auto node = static_cast<std::size_t>(piece.node);
        add(row.endings[static_cast<std::size_t>(piece.ending)], 1);
        add(s.node_minutes[node], piece.counts.minutes);
        if (hour >= 0) {
            add(s.node_hour_calls[node][static_cast<std::size_t>(hour)], 1);
            add(s.node_hour_minutes[node][static_cast<std::size_t>(hour)], piece.counts.minutes);
        }
        if (day) add(s.weekdays[weekday], 1);
        if (hour >= 0) add(s.hours[static_cast<std::size_t>(hour)], 1);
        if (day && hour >= 0) add(s.week_hours[weekday][static_cast<std::size_t>(hour)], 1);
        if (hour < 0 && piece.called_at) add(s.calls_bad_time, 1);
        if (piece.called_at) {
            const caller_call call{rows_by_name<caller_row>::hash(piece.name), piece.moment, piece.key,
                                   day.value_or(0), day.has_value(), static_cast<std::uint8_t>(piece.node),
                                   piece.counts.minutes};
            if (names != nullptr) {
                deferred_name_rows& share = (*names)[share_of(call.hash, names->size())];
                share.callers.add(piece.name);
                share.calls.push_back(call);
            } else {
                add_caller_call(s, piece.name, call);
            }
        }
    }
    if (names != nullptr) {
        share_files(*names, piece.downloads, false);
        share_files(*names, piece.uploads, true);
    } else {
        for (std::size_t k = 0; k < piece.downloads.size(); ++k)
            add_file(s, piece.downloads[k], rows_by_name<file_row>::hash(piece.downloads[k]), false);
        for (std::size_t k = 0; k < piece.uploads.size(); ++k)
            add_file(s, piece.uploads[k], rows_by_name<file_row>::hash(piece.uploads[k]), true);
    }
    add(s.unnamed_downloads, piece.unnamed_downloads);
    add(s.unnamed_uploads, piece.unnamed_uploads);
    for (const std::uint64_t key : piece.speeds) add(speed_count(s, cache, key), 1);
    for (std::size_t k = 0; k < piece.long_speeds.size(); ++k) add(s.speeds[std::string(piece.long_speeds[k])], 1);
    add(s.local_logons, piece.local_logons);
    add_rates(s.rates, piece);
}

namespace {

using report_adding::add;

// `later` goes on with the call of `piece`.
void append(call_piece& piece, call_piece&& later) {
    if (!later.open) return;
    if (!piece.open) {  // nothing before it counts
        const bool begun = piece.begun;
        const call_key key = piece.key;
        piece = std::move(later);
        piece.begun = begun;
        piece.key = key;
        return;
    }
    if (!piece.called_at && later.called_at) {
        piece.called_at = true;
        piece.name = std::move(later.name);
        piece.moment = later.moment;
    }
    if (piece.node == 0) piece.node = later.node;
    add(piece.counts, later.counts);
    if (later.door_lines) {
        add(piece.doors, later.doors);
        piece.door_lines = true;
    }
    piece.downloads.add_all(later.downloads);
    piece.uploads.add_all(later.uploads);
    piece.speeds.insert(piece.speeds.end(), later.speeds.begin(), later.speeds.end());
    piece.long_speeds.add_all(later.long_speeds);
    add(piece.unnamed_downloads, later.unnamed_downloads);
    add(piece.unnamed_uploads, later.unnamed_uploads);
    add(piece.local_logons, later.local_logons);
    add_rates(piece, later);
    if (later.ending != call_ending::none) piece.ending = later.ending;
    add(piece.minutes_unread, later.minutes_unread);
    add(piece.transfers_without_bytes, later.transfers_without_bytes);
    if (later.rated) {
        add(piece.unclassed, later.unclassed);
        piece.rated = true;
    }
}

}  // namespace

void continue_call(call_piece& piece, call_piece&& later) { append(piece, std::move(later)); }
void settle_call_class(call_piece& piece, speed_class c) { settle_class(piece, c); }

// A "CALLER #" line: the call before it is over.
void report_adding::begin_call(report_part& part) {
    if (part.has_call && part.tail.open) {
        if (part.tail.rated) add(part.series_unclassed, part.tail.unclassed);
        settle(part.series, part.cache, part.tail, part.days, part.names.empty() ? nullptr : &part.names);
        if (part.names_kept_for > 0 && part.names[0].calls.size() >= part.names_kept_for) {
            add_deferred_rows(part.series, part.names[0]);
            part.names[0].clear();
        }
    }
    part.has_call = true;
    restart(part.tail, true);
    part.tail.key = {part.base, part.calls_begun++};
}

void add_report_series(report_series& total, report_series&& later) {
    for (const auto& [day, row] : later.days) add(total.days[day], row);
    add(total.undated, later.undated);
    add(total.before_calls, later.before_calls);
    add(total.calls_without_date, later.calls_without_date);
    add(total.calls_bad_date, later.calls_bad_date);
    add(total.calls_bad_time, later.calls_bad_time);
    for (std::size_t h = 0; h < total.hours.size(); ++h) add(total.hours[h], later.hours[h]);
    for (std::size_t d = 0; d < total.weekdays.size(); ++d) {
        add(total.weekdays[d], later.weekdays[d]);
        for (std::size_t h = 0; h < total.hours.size(); ++h) add(total.week_hours[d][h], later.week_hours[d][h]);
    }
    for (const auto& [speed, calls] : later.speeds) add(total.speeds[speed], calls);
    add(total.local_logons, later.local_logons);
    // The names' hashes come along: no name is hashed again.
    auto add_rows = [](auto& rows, auto& later_rows, std::size_t most, bool& too_many, auto add_row) {
        for (auto at = later_rows.begin(); at != later_rows.end(); ++at) {
            const std::size_t hash = later_rows.hash_at(at);
            if (const auto found = rows.find(at->first, hash); found != rows.end())
                add_row(found->second, at->second);
            else if (rows.size() < most)
                rows.try_emplace(at->first, hash).first->second = std::move(at->second);
            else
                too_many = true;
        }
    };
    add_rows(total.callers, later.callers, most_report_callers, total.too_many_callers,
             [](caller_row& row, caller_row& more) { add(row, more); });
    add_rows(total.files, later.files, most_report_files, total.too_many_files, [](file_row& row, const file_row& more) {
        add(row.downloads, more.downloads);
        add(row.uploads, more.uploads);
    });
    add(total.unnamed_downloads, later.unnamed_downloads);
    add(total.unnamed_uploads, later.unnamed_uploads);
    for (const auto& [month, doors] : later.door_months) add(total.door_months[month], doors);
    add(total.undated_doors, later.undated_doors);
    add(total.rates, later.rates);
    for (std::size_t n = 0; n < total.node_minutes.size(); ++n) add(total.node_minutes[n], later.node_minutes[n]);
    add(total.node_hour_calls, later.node_hour_calls);
    add(total.node_hour_minutes, later.node_hour_minutes);
    add(total.minutes_unread, later.minutes_unread);
    add(total.transfers_without_bytes, later.transfers_without_bytes);
    total.too_many_callers = total.too_many_callers || later.too_many_callers;
    total.too_many_files = total.too_many_files || later.too_many_files;
}

void replace_report_series(report_part& part, report_series&& series) {
    part.series = std::move(series);
    part.cache = {};  // its nodes were the old series'
}

void add_report_part(report_part& total, speed_class earlier_class, report_part&& part,
                     std::vector<deferred_name_rows>* names) {
    settle_class(part.head, earlier_class);
    settle_class(part.series.rates, part.series_unclassed, earlier_class);
    settle_class(part.tail, earlier_class);
    append(total.has_call ? total.tail : total.head, std::move(part.head));
    if (!part.has_call) return;
    if (total.has_call) settle(total.series, total.cache, total.tail, total.days);
    add_report_series(total.series, std::move(part.series));
    if (names != nullptr)
        std::swap(*names, part.names);
    else
        for (const deferred_name_rows& share : part.names) add_deferred_rows(total.series, share);
    total.tail = std::move(part.tail);
    total.has_call = true;
}

report_series finish_report(report_part&& total) {
    settle(total.series, total.cache, total.head, total.days);
    settle(total.series, total.cache, total.tail, total.days);
    for (auto& [name, row] : total.series.callers) order_days(row);
    return std::move(total.series);
}

}  // namespace talvor
