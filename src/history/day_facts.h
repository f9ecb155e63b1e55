// What a run adds to the store: the facts of the calls it settled, keyed by day (or by
// no_day_key, before_calls_key), each a count that adds to what the store holds for that
// day. Built call by call from the report's pieces of a call (analysis/report_parts.h),
// the same pieces the report settles into its series, so that the store's facts and the
// report's series are counted by one set of rules.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "analysis/report_parts.h"
#include "record/report_series.h"

namespace talvor {

// One caller's calls of one day; first and last by time of day (ties: the one taken first).
struct caller_day {
    std::uint32_t calls = 0;
    std::uint16_t nodes = 0;  // bit n: a call on node n
    std::uint32_t minutes = 0;
    call_moment first, last;
    bool operator==(const caller_day&) const = default;
};

// The calls of a day (its counts' minutes, endings and bytes among them); by node, the
// minutes of the calls begun on it, and of those with a real time by hour, calls and
// minutes.
struct day_fact {
    day_row counts;
    std::uint32_t local_logons = 0, unnamed_downloads = 0, unnamed_uploads = 0;
    std::uint32_t no_date_calls = 0, bad_date_calls = 0, bad_time_calls = 0;
    std::uint32_t minutes_unread = 0, transfers_without_bytes = 0;
    std::array<std::uint32_t, 24> hours{};
    std::array<std::uint32_t, node_count + 1> node_minutes{};
    std::array<std::array<std::uint32_t, 24>, node_count + 1> node_hour_calls{}, node_hour_minutes{};
    std::map<std::string, std::uint32_t> speeds;
    std::map<std::string, caller_day> callers;
    std::map<std::string, file_row> files;
    std::array<std::uint32_t, door_letters.size()> doors{};
    rate_histogram rates{};
    bool operator==(const day_fact&) const = default;
};

struct history_facts {
    std::map<std::int64_t, day_fact> days;
    std::uint64_t calls = 0;  // calls settled
};

// The key of a piece's day: its real day, no_day_key, or before_calls_key for the lines
// before a log's first call.
std::int64_t fact_day(const call_piece& piece);

// Adds the call (or the lines before the first) of `piece` to `facts`, as the report's
// settle adds it to a series; a piece not open adds nothing.
void settle_fact(history_facts& facts, const call_piece& piece);

// The facts of `later`, counted after those of `total`, added to them.
void merge_facts(history_facts& total, history_facts&& later);

// The report's series of `facts` (every day's facts added up as the report counts them).
void add_facts_to_series(report_series& series, const history_facts& facts);

// A call still open where a source's text ends, kept with the source: `has_call` says
// whether it began at a "CALLER #" line (else it holds the lines before the first one),
// `speed_class` is the record's class there, which its rates and those after it take.
struct open_call {
    bool has_call = false;
    speed_class speed = speed_class::none;
    call_piece piece;
};

std::string save_open_call(const open_call& call);
// False when `bytes` are not what save_open_call makes.
bool load_open_call(std::string_view bytes, open_call& call);

}  // namespace talvor
