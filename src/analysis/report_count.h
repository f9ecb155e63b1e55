// The report's series counted line by line beside the record, in parts that merge
// exactly in log order (like count_merge.h): the series that counting every line one
// after another gives.
//
// A line's doings belong to its call (from one "CALLER #" line to the next), dated by
// the call's first " called at " line; a part holds the call open at its start (the
// lines before its first "CALLER #" line: `head`), the calls it saw whole (`series`)
// and the call still open at its end (`tail`). Transfer rates taken while the part knows
// no speed class yet are kept as each class would take them: the class the parts
// before it leave decides.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/phrase_rules.h"
#include "analysis/sample_rate.h"
#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

// Names one after another in one buffer: no allocation for each name once it has grown,
// and a name added is one copy of its bytes.
struct name_list {
    std::string buffer;               // bytes [0, used) hold the names; the rest is room
    std::size_t used = 0;
    std::vector<std::uint32_t> ends;  // where each name ends in the buffer
    void clear() {
        used = 0;
        ends.clear();
    }
    void add(std::string_view name) {
        append(name.data(), name.size());
        ends.push_back(static_cast<std::uint32_t>(used));
    }
    void add_all(const name_list& more) {
        const auto before = static_cast<std::uint32_t>(used);
        append(more.buffer.data(), more.used);
        for (const std::uint32_t end : more.ends) ends.push_back(before + end);
    }
    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t k) const {
        const std::uint32_t from = k == 0 ? 0 : ends[k - 1];
        return std::string_view(buffer.data() + from, ends[k] - from);
    }

private:
    void append(const char* bytes, std::size_t n) {
        if (n > buffer.size() - used) [[unlikely]]
            buffer.resize(std::max({buffer.size() * 2, used + n, std::size_t{256}}));
        if (n != 0) std::memcpy(buffer.data() + used, bytes, n);
        used += n;
    }
};

// What a call settled gave its caller's row: the row by name, added up later.
struct caller_call {
    std::size_t hash = 0;  // of the caller's name (rows_by_name::hash)
    call_moment moment;
    call_key key;
    report_day day = 0;
    bool dated = false;  // `day` is a real day
    std::uint8_t node = 0;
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
// a series later (add_named_events).
struct named_events {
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

// A thread counting a chunk keeps its rows by name so, shared out by the names' hashes
// into one share per thread: thread t adds up share t of every chunk merged, so that each
// name's row is added to by one thread only, in a table of a few names, and the threads'
// tables hold no name twice.
std::size_t share_of(std::size_t hash, std::size_t shares);

// Distinct names taken by the tables of several threads, which hold no name twice: the
// report's bounds hold for all of them together.
struct names_taken {
    std::atomic<std::size_t> callers{0};
    std::atomic<std::size_t> files{0};
};

// A connect speed of at most most_speed_digits digits as one number: its value, then its
// length, so that leading zeros count ("0300" is not "300").
inline constexpr std::size_t most_speed_digits = 17;  // 10^17 * 32 fits 64 bits
inline std::uint64_t speed_key(std::string_view digits) {
    std::uint64_t key = 0;
    for (const char digit : digits) key = key * 10 + static_cast<std::uint64_t>(digit - '0');
    return key * 32 + digits.size();
}

// What the lines of one call (or of the lines before any call) did, until it is settled.
struct call_piece {
    bool open = false;    // holds lines not yet settled
    bool begun = false;   // begins at a "CALLER #" line
    bool called_at = false;  // a " called at " line was seen: name, date and time are set
    std::string name;
    call_moment moment;
    int node = 0;  // of the first "using Node" line; 0 for none
    call_key key;  // where the call began
    day_row counts;  // calls stays 0 (begun says it)
    door_month doors;
    bool door_lines = false;  // doors has been counted into
    name_list downloads, uploads;
    std::uint32_t unnamed_downloads = 0, unnamed_uploads = 0;
    std::vector<std::uint64_t> speeds;  // speed_key of each connect speed
    name_list long_speeds;              // those of more than most_speed_digits digits
    std::uint32_t local_logons = 0;
    rate_histogram rates{};
    std::uint64_t rated_buckets = 0;  // bit 10 c + b: rates[c][b] holds a sample
    rate_histogram unclassed{};  // as each class would take them: the class is not known
    bool rated = false;          // unclassed may hold a sample
};

// The day of the date text settled last, kept: the calls of a day share it.
struct day_cache {
    fixed_text<10> date;
    std::optional<report_day> day;
    std::int32_t month = 0;
    bool set = false;
};

struct report_part {
    // Where the part begins in the log, for its calls' keys: the parts of a log are given
    // bases that grow in log order.
    std::int64_t base = 0;
    std::uint32_t calls_begun = 0;
    bool has_call = false;  // a "CALLER #" line was seen: tail is a call of its own
    call_piece head;
    report_series series;
    rate_histogram series_unclassed{};  // the series' rates as each class would take them
    call_piece tail;
    day_cache days;
    // Where there are shares, the rows by name of the calls seen whole go to them
    // (share_of) instead of into the series.
    std::vector<named_events> names;
    // With one share, the part adds it to its own series once it holds this many calls
    // (0: it is added elsewhere): in batches, whose rows are asked for ahead of use.
    std::size_t names_kept_for = 0;
    report_part() { head.open = true; }
};

// The rules whose lines the report takes something from.
inline constexpr auto report_rules = rule_bits(phrase_rules, [](const phrase_rule& r) {
    switch (r.counter) {
    case counter::new_callers:
    case counter::downloads:
    case counter::uploads:
    case counter::doors_run:
    case counter::messages_left:
    case counter::bad_returns:
    case counter::local_logons: return true;
    default: break;
    }
    const auto c = static_cast<std::size_t>(r.counter);
    return (c >= static_cast<std::size_t>(counter::first_node) && c < static_cast<std::size_t>(counter::error_corr)) ||
           (c >= static_cast<std::size_t>(counter::first_door) && c < counter_count);
});

// The lines that may do something for the report: those of its rules, a call's first
// line and its " called at " line, those where a speed may end (" baud", " bps"), and the
// transfer lines whose rate is not 0. A rate of 0 is below every class's window, and one
// of 65535 (any rate from there up) above it.
inline constexpr std::array<std::uint64_t, 2> report_line_bits = {
    report_rules[0] | std::uint64_t{1} << caller_rule | std::uint64_t{1} << call_time_rule,
    report_rules[1] | std::uint64_t{1} << (speed_word_bit - 64) |
        std::uint64_t{transfer_sample_mask} << (transfer_sample_bit - 64)};
static_assert(window_of(speed_class::s1200).lowest > 0 && window_of(speed_class::s2400).lowest > 0 &&
              window_of(speed_class::s9600).lowest > 0 && window_of(speed_class::s14400).lowest > 0);
static_assert(window_of(speed_class::s1200).highest < transfer_sample_mask &&
              window_of(speed_class::s2400).highest < transfer_sample_mask &&
              window_of(speed_class::s9600).highest < transfer_sample_mask &&
              window_of(speed_class::s14400).highest < transfer_sample_mask);

// report_line for a line that may do something.
void count_report_line(report_part& part, const call_stats& stats, std::string_view line, const rules_acted& acted);

// Counts `line` into `part`; `stats` is the part's record just after count_line counted
// the line, `acted` what it said. Most lines do nothing for the report: they cost a test.
inline void report_line(report_part& part, const call_stats& stats, std::string_view line, const rules_acted& acted) {
    if (((acted.low & report_line_bits[0]) | (acted.high & report_line_bits[1])) != 0)
        count_report_line(part, stats, line, acted);
}

// The date window put the record back: the lines of the open call (or before any call)
// do not count.
void drop_open_call(report_part& part);

// Adds `part` to `total`, the parts before it, which left the record's speed class at
// `earlier_class`. With `names`, the shares of rows by name that the part kept are moved
// there, to be added later (add_named_events); without, they are added at once.
void add_report_part(report_part& total, speed_class earlier_class, report_part&& part,
                     std::vector<named_events>* names = nullptr);

// Adds the rows by name kept from calls seen whole, in any order. With `taken`, the
// bounds count the names of every table that shares it.
void add_named_events(report_series& total, const named_events& events, names_taken* taken = nullptr);

// Adds the series of calls seen whole by other parts, in any order.
void add_report_series(report_series& total, report_series&& later);

// The series once every part is added: the open calls settled.
report_series finish_report(report_part&& total);

// The speeds in numeric order.
bool speed_order(const std::string& a, const std::string& b);

// The day of `moment`'s date, when it is a real one; the hour of its time.
std::optional<report_day> real_day(const call_moment& moment);
int real_hour(const call_moment& moment);  // -1: no real time of day

// The distinct callers of each day.
std::map<report_day, std::uint32_t> callers_by_day(const report_series& s);

// The rated classes in the order of rate_histogram, and the rates bucket b of class c
// holds (both included).
inline constexpr std::array<speed_class, 4> report_rate_classes = {speed_class::s1200, speed_class::s2400,
                                                                   speed_class::s9600, speed_class::s14400};
std::pair<std::uint32_t, std::uint32_t> rate_bucket_bounds(speed_class c, int b);

// The callers, and the files by downloads or uploads, most first (ties by name), at
// most `most` of them (0: all).
std::vector<const std::pair<const std::string, caller_row>*> top_callers(const report_series& s, std::size_t most);
std::vector<const std::pair<const std::string, file_row>*> top_files(const report_series& s, bool uploads,
                                                                     std::size_t most);

}  // namespace talvor
