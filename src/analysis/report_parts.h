// The report's series counted line by line beside the record, in parts that merge
// exactly in log order (like count_merge.h): the series that counting every line one
// after another gives. What the scan uses of the report's counter; the writers read the
// series through report_count.h.
//
// A line's doings belong to its call (from one "CALLER #" line to the next), dated by
// the call's first " called at " line; a part holds the call open at its start (the
// lines before its first "CALLER #" line: `head`), the calls it saw whole (`series`)
// and the call still open at its end (`tail`). Transfer rates taken while the part knows
// no speed class yet are kept as each class would take them: the class the parts
// before it leave decides.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/name_list.h"
#include "analysis/phrase_rules.h"
#include "analysis/report_shares.h"
#include "analysis/sample_rate.h"
#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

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
    call_ending ending = call_ending::none;  // of its last line that names one
    std::uint32_t minutes_unread = 0;           // "Minutes used:" lines without a number
    std::uint32_t transfers_without_bytes = 0;  // transfer lines without a byte count
};

// The day of the date text settled last, kept: the calls of a day share it.
struct day_cache {
    fixed_text<10> date;
    std::optional<report_day> day;
    std::int32_t month = 0;
    bool set = false;
};

// Where settling calls into `of` found their day's row and their speeds' counts last
// (the maps' nodes stay put while the maps live and move with them). It holds for the
// series at `of` only: a copy or a move of the part it is kept in, whose series is
// elsewhere, starts it again by itself.
struct settle_cache {
    struct speed_count {
        std::uint64_t key;  // the digits as a number, times 32, plus how many there are
        std::uint32_t* count;
    };
    const report_series* of = nullptr;
    std::vector<speed_count> speeds;
    report_day day = 0;
    day_row* day_row_of = nullptr;  // the row of `day`, where set
    std::int32_t month = 0;
    door_month* door_month_of = nullptr;  // the doors of `month`, where set
};

struct report_part {
    // Where the part begins in the log, for its calls' keys: the parts of a log are given
    // bases that grow in log order.
    std::int64_t base = 0;
    std::uint32_t calls_begun = 0;
    bool has_call = false;  // a "CALLER #" line was seen: tail is a call of its own
    call_piece head;
    report_series series;
    settle_cache cache;                 // settling into `series`
    rate_histogram series_unclassed{};  // the series' rates as each class would take them
    call_piece tail;
    day_cache days;
    // Where there are shares, the rows by name of the calls seen whole go to them
    // (share_of) instead of into the series.
    std::vector<deferred_name_rows> names;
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

// The lines the phrases do not find that the report reads: "Minutes used: N", the
// endings of a call ("Logged off normally", "Carrier lost", "Time limit reached, logged
// off", "No activity log off", "Hung up after 3 password failures"), and the transfer
// lines that give bytes ("Zmodem D/L NAME 460927 bytes, ...", Ymodem and Xmodem alike,
// and "External file transfer: ..."). Their first letters, as bits of the letter less 64,
// let most other lines by at the cost of a test; the shortest of them is "Carrier lost".
inline constexpr std::uint64_t more_first_letters = [] {
    std::uint64_t bits = 0;
    for (const char c : std::string_view("MLCTNHZYXE")) bits |= std::uint64_t{1} << (c - 64);
    return bits;
}();
inline constexpr std::size_t shortest_more_line = 12;

// `line` may be one of those lines.
inline bool may_say_more(std::string_view line) {
    const unsigned first = static_cast<unsigned char>(line.size() >= shortest_more_line ? line[0] : 0) - 64u;
    return first < 64 && (more_first_letters >> first & 1) != 0;
}

// report_line for a line that may do something, and for one that only may_say_more.
void count_report_line(report_part& part, const call_stats& stats, std::string_view line, const rules_acted& acted);
[[gnu::noinline]] void say_more(report_part& part, std::string_view line);

// Counts `line` into `part`; `stats` is the part's record just after count_line counted
// the line, `acted` what it said. Most lines do nothing for the report: they cost a test
// of what acted and one of their first bytes.
inline void report_line(report_part& part, const call_stats& stats, std::string_view line, const rules_acted& acted) {
    if (((acted.low & report_line_bits[0]) | (acted.high & report_line_bits[1])) != 0)
        count_report_line(part, stats, line, acted);
    else if (may_say_more(line))
        say_more(part, line);
}

// The date window put the record back: the lines of the open call (or before any call)
// do not count.
void drop_open_call(report_part& part);

// A call begins on a line the date window leaves out (its date, on that very line, is
// outside): the call before it is over, and the new one is not counted.
void skip_call(report_part& part);

// Adds `part` to `total`, the parts before it, which left the record's speed class at
// `earlier_class`. With `names`, the shares of rows by name that the part kept are moved
// there, to be added later (add_deferred_rows); without, they are added at once.
void add_report_part(report_part& total, speed_class earlier_class, report_part&& part,
                     std::vector<deferred_name_rows>* names = nullptr);

// For a consumer that settles calls itself (the history's facts by day): `later`, the
// lines after `piece` up to the next call, goes on with its call; the samples `piece`
// kept as each class would take them go to class `c`.
void continue_call(call_piece& piece, call_piece&& later);
void settle_call_class(call_piece& piece, speed_class c);

// Adds the series of calls seen whole by other parts, in any order.
void add_report_series(report_series& total, report_series&& later);

// The series of `part` becomes `series` (which has the calls of the old one added).
void replace_report_series(report_part& part, report_series&& series);

// The series once every part is added: the open calls settled.
report_series finish_report(report_part&& total);

}  // namespace talvor
