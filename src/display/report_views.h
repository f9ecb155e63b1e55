// The report's series as its writers (the page, the CSV files, the JSON record) read it:
// the orders, lists, names and times they share, so that the three say the same.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/report_count.h"
#include "display/text_views.h"
#include "record/call_stats.h"
#include "record/report_series.h"

namespace talvor {

// How many callers, and files of each kind, the page and the JSON record list (the CSV
// files hold them all).
inline constexpr std::size_t top_list_size = 20;

// The names the report gives the weekdays, Monday first.
inline constexpr const char* weekday_names[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};

// "YYYY-MM-DDTHH:MM:SS" of a call's date and time, when both are real; empty otherwise.
std::string iso_moment(const call_moment& moment);

// Every day from the first to the last with a call, in date order: its row (all zeros for
// a day without a call, so that an outage shows) and how many distinct callers called on it.
struct day_view {
    report_day day;
    const day_row* row;
    std::uint32_t callers;
};
std::vector<day_view> every_day(const report_series& s);

// The connect speeds by value, in numeric order: a speed's digits without leading zeros
// ("0" for zero), with the connects of every way the log wrote it ("0300" and "300" are
// one speed, 300 bps). The local logons are not among them.
struct speed_view {
    std::string speed;
    std::uint32_t connects;  // modulo 2^32, as every count of the report
};
std::vector<speed_view> sorted_speeds(const report_series& s);

// The nodes of a caller's mask (bit n: node n; bit 0 the calls without a node line, which
// the outputs name no_node), lowest first.
struct node_list {
    std::array<std::uint8_t, node_count + 1> nodes{};
    std::size_t size = 0;
    const std::uint8_t* begin() const { return nodes.data(); }
    const std::uint8_t* end() const { return nodes.data() + size; }
};
node_list nodes_of(std::uint16_t mask);
// The same as text: the numbers with a space between, `no_node` for node 0.
std::string nodes_text(std::uint16_t mask, std::string_view no_node);

// The transfers of a rated class by rate: its window in rate_buckets buckets, each with
// the rates it holds (both included) and how many transfers came in it.
struct rate_bucket_view {
    std::uint32_t from, to, samples;
};
struct rate_class_view {
    const char* name;  // the class's speed in bps, as the outputs name it
    std::array<rate_bucket_view, rate_buckets> buckets;
};
std::array<rate_class_view, report_rate_classes.size()> rate_classes(const report_series& s);

}  // namespace talvor
