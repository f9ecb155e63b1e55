/*
 * Turns log lines into the report's tables: totals by day, hour, caller, file, speed and transfer
 * rate. count_report_line gathers what lines did in an open call_piece, and begin_call settles
 * that piece into the series when the next call starts. Rows by name go straight into the series
 * or wait in shares for add_named_events. add_report_part joins a later part by appending its head
 * to the call still open in the total, so parts have to be added in log order. finish_report
 * settles what is still open, and the last functions read the finished series.
 */
#include "analysis/report_count.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "analysis/date_window.h"
#include "analysis/line_words.h"
#include "analysis/phrase_rules.h"
#include "analysis/sample_rate.h"

namespace talvor {

namespace {

void add(std::uint32_t& total, std::uint32_t later) { total += later; }  // wraps modulo 2^32

void add(day_row& total, const day_row& later) {
    add(total.calls, later.calls);
    add(total.new_users, later.new_users);
    add(total.downloads, later.downloads);
    add(total.uploads, later.uploads);
    add(total.doors, later.doors);
    add(total.messages, later.messages);
    add(total.bad_returns, later.bad_returns);
    for (std::size_t n = 0; n < total.node_calls.size(); ++n) add(total.node_calls[n], later.node_calls[n]);
}

void add(door_month& total, const door_month& later) {
    for (std::size_t k = 0; k < total.letters.size(); ++k) add(total.letters[k], later.letters[k]);
    add(total.runs, later.runs);
    add(total.bad_returns, later.bad_returns);
}

void add(rate_histogram& total, const rate_histogram& later) {
    for (std::size_t c = 0; c < total.size(); ++c)
        for (std::size_t b = 0; b < total[c].size(); ++b) add(total[c][b], later[c][b]);
}

// The samples kept as each class would take them, given to class `c`.
void settle_class(rate_histogram& rates, rate_histogram& unclassed, speed_class c) {
    // Class values start at 1 for the first rated class, hence the - 1 to reach its row. With
    // class none the kept samples are dropped, because no window applies to them; they are cleared
    // either way, so a second call adds nothing.
    if (c != speed_class::none) {
        const auto k = static_cast<std::size_t>(c) - 1;
        for (std::size_t b = 0; b < rates[k].size(); ++b) add(rates[k][b], unclassed[k][b]);
    }
    unclassed = {};
}

// A call's rates: only the buckets that hold a sample are added or cleared.
void add_rates(call_piece& piece, const call_piece& later) {
    // Visits the set bits from the lowest up: the count of trailing zeros gives the index, and
    // bits & (bits - 1) clears that bit. With ten buckets to a class, bit 23 is row 2, bucket 3.
    // The mask works only while classes times buckets stay within 64.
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

// Same rule as for a bare histogram, but the piece also has to keep rated_buckets in step. The
// early return spares clearing a histogram that was not written to.
void settle_class(call_piece& piece, speed_class c) {
    if (!piece.rated) return;
    if (c != speed_class::none) {
        const auto k = static_cast<std::size_t>(c) - 1;
        for (std::size_t b = 0; b < piece.rates[k].size(); ++b)
            if (piece.unclassed[k][b] != 0) {
                add(piece.rates[k][b], piece.unclassed[k][b]);
                // Without this mark the sample would be lost: add_rates adds only marked buckets
                // to the series, and restart clears only marked ones, so it would also leak into
                // the next call.
                piece.rated_buckets |= std::uint64_t{1} << (k * rate_buckets + b);
            }
    }
    piece.unclassed = {};
    piece.rated = false;
}

// The bucket of `sample` in class c's window; -1 outside it.
int rate_bucket(speed_class c, std::uint32_t sample) {
    const rate_window w = window_of(c);
    if (sample < w.lowest || sample > w.highest) return -1;
    // Scales the offset into the window to a bucket. In a window of 100 to 199 with ten buckets,
    // sample 155 gives 55 * 10 / 100 = 5. The check above keeps the subtraction from wrapping and
    // the result below rate_buckets. rate_bucket_bounds is the inverse and has to change with
    // this.
    return static_cast<int>(std::uint64_t{sample - w.lowest} * rate_buckets / (w.highest - w.lowest + 1));
}

// Keeps the days sorted and without duplicates, which the merge of caller rows and callers_by_day
// rely on. Days that come in log order mostly take the append.
void add_day(std::vector<report_day>& days, report_day day) {
    if (days.empty() || days.back() < day) {
        days.push_back(day);
        return;
    }
    // The last day is not before `day` here, so lower_bound finds an element and *at can be read
    // without a test for end.
    const auto at = std::lower_bound(days.begin(), days.end(), day);
    if (*at != day) days.insert(at, day);
}

// Merges two rows of one caller. First and last call are chosen by key, not by which row came
// first, so rows can be merged in any order. An empty `later` is skipped since its keys stand for
// no call.
void add(caller_row& total, const caller_row& later) {
    if (later.calls == 0) return;
    if (total.calls == 0 || later.first_key < total.first_key) {
        total.first = later.first;
        total.first_key = later.first_key;
    }
    if (total.calls == 0 || later.last_key > total.last_key) {
        total.last = later.last;
        total.last_key = later.last_key;
    }
    // Has to follow the two tests above: total.calls == 0 is what tells them that total's keys are
    // not set yet.
    add(total.calls, later.calls);
    total.nodes |= later.nodes;
    if (later.days.empty()) return;
    // day_added must name a day that is in `days`, because add_caller_call skips adding a day
    // equal to it. This one is in later.days, which is merged in below.
    total.day_added = later.day_added;
    // Rows from successive stretches of the log seldom overlap, so appending is tried first.
    // Otherwise the union keeps a day found in both rows once; it needs both lists sorted.
    if (total.days.empty() || total.days.back() < later.days.front()) {
        total.days.insert(total.days.end(), later.days.begin(), later.days.end());
        return;
    }
    std::vector<report_day> both;
    both.reserve(total.days.size() + later.days.size());
    std::set_union(total.days.begin(), total.days.end(), later.days.begin(), later.days.end(), std::back_inserter(both));
    total.days = std::move(both);
}

// The row of `name`, or none past the bound (which is then noted). With `taken`, the
// bound counts the names of other tables too.
template <class Row>
Row* row_of(rows_by_name<Row>& rows, std::string_view name, std::size_t hash, std::size_t most, bool& too_many,
            std::atomic<std::size_t>* taken = nullptr) {
    // Looked up before the bound is tested, so a name that already has a row goes on being counted
    // after the table is full.
    if (const auto found = rows.find(name, hash); found != rows.end()) return &found->second;
    // fetch_add gives the count before this name, so exactly `most` names get in across the tables
    // sharing `taken`. A refused name raises the count too, which changes nothing once the bound
    // is reached. Relaxed order is enough, as no other data is published through the counter.
    if (taken != nullptr ? taken->fetch_add(1, std::memory_order_relaxed) < most : rows.size() < most)
        return &rows.try_emplace(name, hash).first->second;
    too_many = true;
    return nullptr;
}

// The piece as a new one, `begun` at a "CALLER #" line or not, its buffers kept.
void restart(call_piece& p, bool begun) {
    // The key is left alone: begin_call sets it afterwards, and drop_open_call needs the old one
    // kept. The larger tables are cleared only where their flag or bit mask says they were
    // written, so those marks must be set with every write.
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
    // Reads the old marks, so it has to run before rated_buckets is zeroed.
    for (std::uint64_t bits = p.rated_buckets; bits != 0; bits &= bits - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctzll(bits));
        p.rates[at / rate_buckets][at % rate_buckets] = 0;
    }
    p.rated_buckets = 0;
    if (p.rated) p.unclassed = {};
    p.rated = false;
}

// The day and month of `moment`, through the cache.
const day_cache& day_of(day_cache& cache, const call_moment& moment) {
    // A date that is not a real day is cached as well, as an empty day with month 0, so repeats of
    // it are not parsed again.
    if (!cache.set || !(cache.date == moment.date)) {
        cache.date = moment.date;
        cache.day = real_day(moment);
        cache.month = cache.day ? month_index(*cache.day) : 0;
        cache.set = true;
    }
    return cache;
}

// Remembers the row used last, since successive calls tend to share a day. The memo points into
// s.days, so it depends on rows keeping their address when other days are added.
day_row& day_row_of(report_series& s, report_day day) {
    settle_memo& memo = s.memo;
    if (memo.day_row_of == nullptr || memo.day != day) {
        memo.day = day;
        memo.day_row_of = &s.days[day];
    }
    return *memo.day_row_of;
}

// The digits of the speed of `key` (speed_key).
std::string speed_of_key(std::uint64_t key) {
    // Undoes speed_key: the low five bits are the length, the rest the value. "0300" has the key
    // 300 * 32 + 4 = 9604; here 9604 % 32 gives four zeros and 9604 / 32 = 300 is written from the
    // right, which leaves the leading zero in place.
    std::string digits(key % 32, '0');
    for (std::uint64_t value = key / 32, k = digits.size(); k > 0 && value != 0; value /= 10)
        digits[--k] = static_cast<char>('0' + value % 10);
    return digits;
}

// The count of connects at the speed of `key` (speed_key), through the memo for the first
// speeds seen.
std::uint32_t& speed_count(report_series& s, std::uint64_t key) {
    // Bounds the linear search below. Speeds past the first 64 are still counted, only through
    // s.speeds each time. The kept pointers rely on counts in s.speeds not moving when a speed is
    // added.
    constexpr std::size_t most_kept = 64;
    std::vector<settle_memo::speed_count>& kept = s.memo.speeds;
    for (const settle_memo::speed_count& k : kept)
        if (k.key == key) return *k.count;
    std::uint32_t& count = s.speeds[speed_of_key(key)];
    if (kept.size() < most_kept) kept.push_back({key, &count});
    return count;
}

// A call of the caller `name` added to its row.
void add_caller_call(report_series& s, std::string_view name, const caller_call& call,
                     std::atomic<std::size_t>* taken = nullptr) {
    // Past the bound on names there is no row: the call is left out of the caller table, while the
    // totals that settle adds are not affected.
    caller_row* caller = row_of(s.callers, name, call.hash, most_report_callers, s.too_many_callers, taken);
    if (caller == nullptr) return;
    // Compared by key because calls of one caller may arrive out of log order, from shares of
    // several parts. A row with calls == 0 is new and takes the call as both first and last, so
    // the count is raised only after both tests.
    if (caller->calls == 0 || call.key < caller->first_key) {
        caller->first = call.moment;
        caller->first_key = call.key;
    }
    if (caller->calls == 0 || call.key > caller->last_key) {
        caller->last = call.moment;
        caller->last_key = call.key;
    }
    add(caller->calls, 1);
    // The shift binds before the |, so node 3 sets the bit of value 8, and a call without a node
    // sets bit 0. The nodes have to stay below 16 to fit the field.
    caller->nodes = static_cast<std::uint16_t>(caller->nodes | 1u << call.node);
    // Most calls are on the day of the caller's call before: the days are not looked at.
    if (call.dated && (caller->days.empty() || caller->day_added != call.day)) {
        add_day(caller->days, call.day);
        caller->day_added = call.day;
    }
}

// How many names ahead the rows of a batch are asked for: the slot `ahead` names before
// a name is looked up, its row half as many before.
constexpr std::size_t prefetch_ahead = 16;

// A download or upload of the file `name` (of hash `hash`) added to its row.
void add_file(report_series& s, std::string_view name, std::size_t hash, bool upload,
              std::atomic<std::size_t>* taken = nullptr) {
    if (file_row* file = row_of(s.files, name, hash, most_report_files, s.too_many_files, taken))
        add(upload ? file->uploads : file->downloads, 1);
}

// The asking ahead only warms the cache and does not change the counts. The slot is asked for
// first because the row is reached through it; both tests stop at the end of the list.
void add_files(report_series& s, const hashed_names& files, bool uploads, std::atomic<std::size_t>* taken) {
    const std::size_t n = files.names.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k + prefetch_ahead < n) s.files.prefetch_slot(files.hashes[k + prefetch_ahead]);
        if (k + prefetch_ahead / 2 < n) s.files.prefetch_row(files.hashes[k + prefetch_ahead / 2]);
        add_file(s, files.names[k], files.hashes[k], uploads, taken);
    }
}

// The files of a call kept in the shares of their names.
void share_files(std::vector<named_events>& shares, const name_list& files, bool uploads) {
    for (std::size_t k = 0; k < files.size(); ++k) {
        // One hash picks the share and is kept for the table lookup later, so the name is hashed
        // once. For a given number of shares the same name lands in the same share.
        const std::size_t hash = rows_by_name<file_row>::hash(files[k]);
        named_events& share = shares[share_of(hash, shares.size())];
        hashed_names& kept = uploads ? share.uploads : share.downloads;
        kept.names.add(files[k]);
        kept.hashes.push_back(hash);
    }
}

// The call `piece` is over: what it did goes into the series (its rates settled already),
// its rows by name into the shares of `names` where they are kept for later.
void settle(report_series& s, call_piece& piece, day_cache& cache, std::vector<named_events>* names = nullptr) {
    // Clearing `open` makes settling happen once: a second call, or one on a piece that was
    // dropped or never begun, does nothing.
    if (!piece.open) return;
    piece.open = false;
    const day_cache& dated = day_of(cache, piece.moment);
    const std::optional<report_day> day = dated.day;
    // Lines before the first call go to before_calls even when they carry a date; a call without a
    // real day goes to undated.
    day_row& row = !piece.begun ? s.before_calls : day ? day_row_of(s, *day) : s.undated;
    add(row, piece.counts);
    // The test of door_lines keeps a call without doors from creating an empty month. dated.month
    // means something only with a real day, so other door lines go to undated_doors.
    if (piece.door_lines) add(day && piece.begun ? s.door_months[dated.month] : s.undated_doors, piece.doors);
    if (piece.begun) {
        add(row.calls, 1);
        add(row.node_calls[static_cast<std::size_t>(piece.node)], 1);
        // A call with no call-time line and one whose date is not real are counted apart, and a
        // call falls under one of them at most.
        if (!piece.called_at)
            add(s.calls_without_date, 1);
        else if (!day)
            add(s.calls_bad_date, 1);
        // Day 0 gives (0 + 10) % 7 = 3, so Monday is 0 and Thursday 3. The 10 is that 3 plus a 7
        // that keeps the sum positive where the first remainder is negative: day -1 gives 9 % 7 =
        // 2, a Wednesday.
        const auto weekday = static_cast<std::size_t>(day ? ((*day % 7) + 10) % 7 : 0);  // 01-01-1970: a Thursday
        const int hour = real_hour(piece.moment);
        if (day) add(s.weekdays[weekday], 1);
        // The hour counts even when the date is not real; only week_hours needs both. A bad time
        // is noted just for calls that had a call-time line, as the others are already in
        // calls_without_date.
        if (hour >= 0) add(s.hours[static_cast<std::size_t>(hour)], 1);
        if (day && hour >= 0) add(s.week_hours[weekday][static_cast<std::size_t>(hour)], 1);
        if (hour < 0 && piece.called_at) add(s.calls_bad_time, 1);
        // The name comes from the call-time line, so a call without one gives no caller row.
        if (piece.called_at) {
            const caller_call call{rows_by_name<caller_row>::hash(piece.name), piece.moment, piece.key,
                                   day.value_or(0), day.has_value(), static_cast<std::uint8_t>(piece.node)};
            if (names != nullptr) {
                named_events& share = (*names)[share_of(call.hash, names->size())];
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
    // Short speeds go through the memo by number, long ones through the map by text. Both end in
    // s.speeds under the digits as written, so the split does not show in the result.
    for (const std::uint64_t key : piece.speeds) add(speed_count(s, key), 1);
    for (std::size_t k = 0; k < piece.long_speeds.size(); ++k) add(s.speeds[std::string(piece.long_speeds[k])], 1);
    add(s.local_logons, piece.local_logons);
    // Takes only classed rates. Samples still in piece.unclassed have to be moved out before
    // settling, as begin_call and add_report_part do.
    add_rates(s.rates, piece);
}

// `later` goes on with the call of `piece`.
void append(call_piece& piece, call_piece&& later) {
    // A head that was dropped has nothing to add, and the call before it stays as it is.
    if (!later.open) return;
    if (!piece.open) {  // nothing before it counts
        // How and where the call began is known only to the earlier part, as `later` starts in the
        // middle of it. Both values are saved across the move, or the call would lose its place in
        // log order.
        const bool begun = piece.begun;
        const call_key key = piece.key;
        piece = std::move(later);
        piece.begun = begun;
        piece.key = key;
        return;
    }
    // The first call-time line and the first node of a call win, as they do when lines are counted
    // one after another; the earlier piece's values therefore stay if set.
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
    if (later.rated) {
        add(piece.unclassed, later.unclassed);
        piece.rated = true;
    }
}

}  // namespace

void add_report_series(report_series& total, report_series&& later) {
    // operator[] makes a row for a day not yet in the total, so the same addition serves new and
    // known days. The speeds and door months below work the same way.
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
        // A name new to the total has its row moved over whole; a known one is merged by add_row.
        // A new name past the bound is left out and noted. The bound here counts this table alone.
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
             [](caller_row& row, const caller_row& more) { add(row, more); });
    add_rows(total.files, later.files, most_report_files, total.too_many_files, [](file_row& row, const file_row& more) {
        add(row.downloads, more.downloads);
        add(row.uploads, more.uploads);
    });
    add(total.unnamed_downloads, later.unnamed_downloads);
    add(total.unnamed_uploads, later.unnamed_uploads);
    for (const auto& [month, doors] : later.door_months) add(total.door_months[month], doors);
    add(total.undated_doors, later.undated_doors);
    add(total.rates, later.rates);
    // Once a table in one of the parts has left a name out, the merged table is incomplete too,
    // even if it is itself below the bound.
    total.too_many_callers = total.too_many_callers || later.too_many_callers;
    total.too_many_files = total.too_many_files || later.too_many_files;
}

std::optional<report_day> real_day(const call_moment& moment) { return parse_day(moment.date.view()); }

// Takes only the form "hh:mm:ss" with two digits in each place: "23:59:59" gives 23, while
// "24:00:00" and "9:30:00" give -1.
int real_hour(const call_moment& moment) {
    const std::string_view t = moment.time.view();
    auto two = [&](std::size_t at, int most) {
        const bool digits = t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9';
        return digits && (t[at] - '0') * 10 + (t[at + 1] - '0') <= most;
    };
    // The length is tested first because the tests after it read fixed positions up to the eighth
    // character.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !two(0, 23) || !two(3, 59) || !two(6, 59)) return -1;
    return (t[0] - '0') * 10 + (t[1] - '0');
}

namespace {

// The rarer doings of a line, out of count_report_line's way: most lines that come to it
// only count.

// A "CALLER #" line: the call before it is over.
[[gnu::noinline]] void begin_call(report_part& part) {
    // At the part's first "CALLER #" line there is no tail to settle. The head stays open, since
    // its call may have begun in an earlier part, and add_report_part or finish_report deals with
    // it.
    if (part.has_call && part.tail.open) {
        // Saved before settle, which passes over unclassed samples, and before restart, which
        // clears them. settle_class gives them their class in add_report_part.
        if (part.tail.rated) add(part.series_unclassed, part.tail.unclassed);
        settle(part.series, part.tail, part.days, part.names.empty() ? nullptr : &part.names);
        // Only the first share is looked at, as batching is meant for a single share. The batch is
        // measured in calls, and the files kept with them go along. clear keeps the buffers for
        // the next batch.
        if (part.names_kept_for > 0 && part.names[0].calls.size() >= part.names_kept_for) {
            add_named_events(part.series, part.names[0]);
            part.names[0].clear();
        }
    }
    part.has_call = true;
    restart(part.tail, true);
    // The ordinal grows within the part and the base from part to part, so comparing keys compares
    // places in the log.
    part.tail.key = {part.base, part.calls_begun++};
}

// The call's first " called at " line (its " called at " at `at`, npos: to be looked
// for): the caller's name, and the time and the date, which the record has just taken
// from the line.
[[gnu::noinline]] void take_call_time(call_piece& piece, std::string_view line, const call_stats& stats,
                                      std::size_t at) {
    if (at == std::string_view::npos) at = line.find(phrase_rules[call_time_rule].phrase);
    piece.called_at = true;
    piece.name.assign(line.substr(0, at));
    piece.moment.time = stats.last_time;
    piece.moment.date.assign(stats.last_date);  // the record's 8, but for a four-digit year they cut
    // A digit straight after the eight kept characters means the year goes on: "01-02-1994" is
    // kept as "01-02-19" with "94" beside it. The date is then read again from the line.
    if (const fixed_text<2>& more = stats.last_date_more; more.size > 0 && more.data[0] >= '0' && more.data[0] <= '9')
        [[unlikely]] piece.moment.date.assign(call_date_text(line, at));
}

// A line with no word after the phrase still counts as a transfer in its caller, so named and
// unnamed files together make up the call's total.
void take_file(name_list& names, std::uint32_t& unnamed, std::string_view line, std::string_view phrase) {
    std::string_view word;
    if (line_words::word_after(line, phrase, word))
        names.add(word);
    else
        add(unnamed, 1);
}

[[gnu::noinline]] void take_speeds(call_piece& piece, std::string_view line) {
    line_words::each_speed(line, [&](std::string_view speed) {
        // Up to the limit the digits pack into a 64-bit key without loss. Longer runs would
        // overflow it and are kept as text.
        if (speed.size() <= most_speed_digits)
            piece.speeds.push_back(speed_key(speed));
        else
            piece.long_speeds.add(speed);
    });
}

// A transfer line's rate, in the bucket of the record's speed class, or kept as each
// class would take it while the class is not known.
[[gnu::noinline]] void take_rate(call_piece& piece, speed_class known, std::uint32_t sample) {
    // With the class known, a sample outside its window is dropped.
    if (known != speed_class::none) {
        if (const int b = rate_bucket(known, sample); b >= 0) {
            const auto k = static_cast<std::size_t>(known) - 1;
            add(piece.rates[k][static_cast<std::size_t>(b)], 1);
            piece.rated_buckets |= std::uint64_t{1} << (k * rate_buckets + static_cast<std::size_t>(b));
        }
        return;
    }
    // One sample may land in the rows of several classes whose windows overlap. That does not
    // count it twice, since settle_class later takes a single row and discards the rest.
    for (const speed_class c : report_rate_classes)
        if (const int b = rate_bucket(c, sample); b >= 0) {
            add(piece.unclassed[static_cast<std::size_t>(c) - 1][static_cast<std::size_t>(b)], 1);
            piece.rated = true;
        }
}

}  // namespace

void count_report_line(report_part& part, const call_stats& stats, std::string_view line, const rules_acted& acted) {
    // Comes before the piece is chosen, so that the "CALLER #" line and what else it says belong
    // to the new call and not to the one it ends.
    if ((acted.low >> caller_rule & 1) != 0) begin_call(part);
    call_piece& piece = part.has_call ? part.tail : part.head;
    if (!piece.open) return;  // dropped by the date window
    // Only the first such line of a call dates it; later ones leave the name, date and time alone.
    if ((acted.low >> call_time_rule & 1) != 0 && !piece.called_at)
        take_call_time(piece, line, stats, called_at_of(acted));
    auto act = [&](int r) {
        const counter c = phrase_rules[static_cast<std::size_t>(r)].counter;
        const auto k = static_cast<std::size_t>(c);
        switch (c) {
        case counter::new_callers: add(piece.counts.new_users, 1); return;
        case counter::downloads:
            add(piece.counts.downloads, 1);
            take_file(piece.downloads, piece.unnamed_downloads, line, "Downloaded ");
            return;
        case counter::uploads:
            add(piece.counts.uploads, 1);
            take_file(piece.uploads, piece.unnamed_uploads, line, "Uploaded ");
            return;
        case counter::doors_run:
            add(piece.counts.doors, 1);
            add(piece.doors.runs, 1);
            piece.door_lines = true;
            return;
        case counter::messages_left: add(piece.counts.messages, 1); return;
        case counter::bad_returns:
            add(piece.counts.bad_returns, 1);
            add(piece.doors.bad_returns, 1);
            piece.door_lines = true;
            return;
        case counter::local_logons: add(piece.local_logons, 1); return;
        default: break;
        }
        // The counters with a case of their own have returned, and report_rules lets through only
        // door letters and nodes besides, so what is below first_door is a node.
        if (k >= static_cast<std::size_t>(counter::first_door)) {
            add(piece.doors.letters[k - static_cast<std::size_t>(counter::first_door)], 1);
            piece.door_lines = true;
        } else if (piece.node == 0) {
            // Numbered from 1, as 0 means no node yet: the counter two after first_node gives node
            // 3. The test above keeps the first node seen.
            piece.node = static_cast<int>(k - static_cast<std::size_t>(counter::first_node)) + 1;
        }
    };
    for (std::uint64_t bits = acted.low & report_rules[0]; bits != 0; bits &= bits - 1) act(__builtin_ctzll(bits));
    // Rules from 64 up sit in the second word, hence the 64 added back to the bit index. That word
    // is searched only on a line where the door rule acted.
    if ((acted.low >> executed_door_rule & 1) != 0)  // the door letters come with it (line_rules.h)
        for (std::uint64_t bits = acted.high & report_rules[1]; bits != 0; bits &= bits - 1)
            act(64 + __builtin_ctzll(bits));
    if ((acted.high >> (speed_word_bit - 64) & 1) != 0) take_speeds(piece, line);
    // A sample of 0 means there is nothing to place, either no transfer or a rate below the
    // windows.
    if (const std::uint32_t sample = transfer_sample_of(acted); sample != 0) take_rate(piece, stats.speed_class, sample);
}

// Empties the piece but keeps begun and key, then closes it. Until the next "CALLER #" line
// count_report_line returns early, and begin_call then finds nothing to settle.
void drop_open_call(report_part& part) {
    call_piece& piece = part.has_call ? part.tail : part.head;
    restart(piece, piece.begun);
    piece.open = false;
}

// Scales the upper half of the hash to the range of shares without a division: with 4 shares, an
// upper half of 2^31 gives 2^31 * 4 / 2^32 = 2. The upper half is below 2^32, so the result is
// below `shares`.
std::size_t share_of(std::size_t hash, std::size_t shares) {
    // The hash's high bits: the tables' slots go by the low ones.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) >> 32) * shares >> 32);
}

void add_named_events(report_series& total, const named_events& events, names_taken* taken) {
    const std::size_t n = events.calls.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (k + prefetch_ahead < n) total.callers.prefetch_slot(events.calls[k + prefetch_ahead].hash);
        if (k + prefetch_ahead / 2 < n) total.callers.prefetch_row(events.calls[k + prefetch_ahead / 2].hash);
        add_caller_call(total, events.callers[k], events.calls[k], taken != nullptr ? &taken->callers : nullptr);
    }
    // Downloads and uploads draw on one count of names, because a file has a single row for both.
    add_files(total, events.downloads, false, taken != nullptr ? &taken->files : nullptr);
    add_files(total, events.uploads, true, taken != nullptr ? &taken->files : nullptr);
}

void add_report_part(report_part& total, speed_class earlier_class, report_part&& part,
                     std::vector<named_events>* names) {
    // Samples left unclassed were taken before the part met a speed class of its own, so the class
    // left by the earlier parts applies. This has to come before the append and the settling
    // below, which would otherwise leave them out of the rates.
    settle_class(part.head, earlier_class);
    settle_class(part.series.rates, part.series_unclassed, earlier_class);
    settle_class(part.tail, earlier_class);
    append(total.has_call ? total.tail : total.head, std::move(part.head));
    // Without a "CALLER #" line the whole part was in its head, which has just been appended: the
    // call in the total stays open.
    if (!part.has_call) return;
    // The part has a call of its own, so the total's open call ended with the part's head. It must
    // be settled after that head is appended and before the tail is replaced below. While the
    // total has no call yet, its head waits for finish_report.
    if (total.has_call) settle(total.series, total.tail, total.days);
    add_report_series(total.series, std::move(part.series));
    // Swapped rather than moved, so the buffers the caller passed in go back with the part.
    if (names != nullptr)
        std::swap(*names, part.names);
    else
        for (const named_events& share : part.names) add_named_events(total.series, share);
    total.tail = std::move(part.tail);
    total.has_call = true;
}

report_series finish_report(report_part&& total) {
    // The head goes to before_calls, as it does not begin at a call. If the log had no call at
    // all, the tail is not open and settling it does nothing.
    settle(total.series, total.head, total.days);
    settle(total.series, total.tail, total.days);
    return std::move(total.series);
}

std::map<report_day, std::uint32_t> callers_by_day(const report_series& s) {
    // Counted in a row of the days from the first to the last called on, then kept by day.
    bool any = false;
    report_day first = 0, last = 0;
    // The days of a row are sorted, so front and back give its range without a walk over them.
    for (const auto& [name, row] : s.callers)
        if (!row.days.empty()) {
            first = any ? std::min(first, row.days.front()) : row.days.front();
            last = any ? std::max(last, row.days.back()) : row.days.back();
            any = true;
        }
    std::map<report_day, std::uint32_t> days;
    if (!any) return days;
    // Sized by the span of days, not by how many were called on: days 9000 to 9002 take three
    // slots, even if 9001 stays empty. The difference is taken in 64 bits so that it cannot
    // overflow.
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    for (const auto& [name, row] : s.callers)
        for (const report_day day : row.days) add(counts[static_cast<std::size_t>(day - first)], 1);
    // Days come in rising order, so the hint at the end is right for each insertion. Days without
    // callers get no entry.
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] != 0) days.emplace_hint(days.end(), first + static_cast<report_day>(k), counts[k]);
    return days;
}

// Inverts rate_bucket for a bucket from 0 to rate_buckets - 1. With a window 25 wide and ten
// buckets, bucket 1 starts at offset (25 + 9) / 10 = 3, so bucket 0 holds offsets 0 to 2; and
// rate_bucket agrees, as 2 * 10 / 25 = 0 and 3 * 10 / 25 = 1.
std::pair<std::uint32_t, std::uint32_t> rate_bucket_bounds(speed_class c, int b) {
    const rate_window w = window_of(c);
    const std::uint64_t width = w.highest - w.lowest + 1;
    // The least offset o with o * rate_buckets / width == k.
    auto start = [&](std::uint64_t k) { return (k * width + rate_buckets - 1) / rate_buckets; };
    const auto k = static_cast<std::uint64_t>(b);
    return {static_cast<std::uint32_t>(w.lowest + start(k)), static_cast<std::uint32_t>(w.lowest + start(k + 1) - 1)};
}

bool speed_order(const std::string& a, const std::string& b) {
    // A speed of zeros only gives npos, which min turns into the length, leaving no significant
    // digits. Fewer significant digits mean a smaller number, and equally many compare as text, so
    // no length overflows: "300" comes before "0300", and both before "1200".
    const std::size_t za = std::min(a.find_first_not_of('0'), a.size());
    const std::size_t zb = std::min(b.find_first_not_of('0'), b.size());
    if (a.size() - za != b.size() - zb) return a.size() - za < b.size() - zb;
    if (const int c = a.compare(za, std::string::npos, b, zb, std::string::npos); c != 0) return c < 0;
    return a.size() < b.size();  // the same number: as written without leading zeros first
}

// The pointers lead into s.callers, so they hold only while the series lives and its table is not
// changed. Names are distinct, so the tie by name fixes the order whatever the table's own order
// is.
std::vector<const std::pair<const std::string, caller_row>*> top_callers(const report_series& s, std::size_t most) {
    std::vector<const std::pair<const std::string, caller_row>*> rows;
    rows.reserve(s.callers.size());
    for (const auto& row : s.callers) rows.push_back(&row);
    const auto first = [](const auto* a, const auto* b) {
        return a->second.calls != b->second.calls ? a->second.calls > b->second.calls : a->first < b->first;
    };
    const std::size_t n = most == 0 ? rows.size() : std::min(most, rows.size());
    if (n == rows.size())  // all of them: a sort, not a heap's
        std::sort(rows.begin(), rows.end(), first);
    else
        std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(), first);
    // After a partial sort only the first n rows are in order; the rest are cut off here.
    rows.resize(n);
    return rows;
}

// Files with no transfer in the asked direction are left out, so fewer than `most` may come back,
// and a file moved both ways can appear in both lists. The pointers lead into s.files, under the
// same rule as in top_callers.
std::vector<const std::pair<const std::string, file_row>*> top_files(const report_series& s, bool uploads,
                                                                     std::size_t most) {
    std::vector<const std::pair<const std::string, file_row>*> rows;
    for (const auto& row : s.files)
        if ((uploads ? row.second.uploads : row.second.downloads) != 0) rows.push_back(&row);
    const auto first = [uploads](const auto* a, const auto* b) {
        const std::uint32_t x = uploads ? a->second.uploads : a->second.downloads;
        const std::uint32_t y = uploads ? b->second.uploads : b->second.downloads;
        return x != y ? x > y : a->first < b->first;
    };
    const std::size_t n = most == 0 ? rows.size() : std::min(most, rows.size());
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(), first);
    rows.resize(n);
    return rows;
}

}  // namespace talvor
