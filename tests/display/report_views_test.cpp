// The views the report's writers share: the orders and lists the page, the CSV files and
// the JSON record all show, so that a fault here would show in all three alike.
#include "display/report_views.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

#include "analysis/sample_rate.h"
#include "display/report_csv.h"
#include "display/report_json.h"

namespace talvor {
namespace {

// A speed is its value: the ways the log writes one (leading zeros, a speed of more
// digits than a 64-bit number holds) are one row, in numeric order, its digits without
// the zeros in front.
TEST(ReportViews, SpeedsByValueInNumericOrder) {
    report_series s;
    s.speeds = {{"0300", 2},  {"14400", 3}, {"300", 1}, {"2400", 4}, {"00300", 5}, {"9600", 6}, {"115200", 7},
                {"000", 1},   {"0", 2},     {"123456789012345678901234", 1}, {"0123456789012345678901234", 2},
                {"99999999999999999999999", 3}};
    s.local_logons = 9;  // not a speed: in a file of its own
    std::vector<std::pair<std::string, std::uint32_t>> order;
    for (const speed_view& row : sorted_speeds(s)) order.emplace_back(row.speed, row.connects);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, std::uint32_t>>{{"0", 3},
                                                                          {"300", 8},
                                                                          {"2400", 4},
                                                                          {"9600", 6},
                                                                          {"14400", 3},
                                                                          {"115200", 7},
                                                                          {"99999999999999999999999", 3},
                                                                          {"123456789012345678901234", 3}}));
}

TEST(ReportViews, NodeMasksAsLists) {
    struct mask_case {
        std::uint16_t mask;
        std::vector<int> nodes;
        const char* text;  // node 0 as the page words it
    };
    const mask_case cases[] = {
        {0, {}, ""},
        {1, {0}, "no node"},
        {1u << 3, {3}, "3"},
        {1u | 1u << 8, {0, 8}, "no node 8"},
        {0x1FF, {0, 1, 2, 3, 4, 5, 6, 7, 8}, "no node 1 2 3 4 5 6 7 8"},
    };
    for (const mask_case& c : cases) {
        SCOPED_TRACE(c.mask);
        const node_list list = nodes_of(c.mask);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), c.nodes);
        EXPECT_EQ(nodes_text(c.mask, "no node"), c.text);
    }
    EXPECT_EQ(nodes_text(1u | 1u << 2, "0"), "0 2");
}

// Every day from the first to the last with a call: a day without one has a row of zeros
// and no callers; the distinct callers of each day beside its row.
TEST(ReportViews, EveryDayWithItsDistinctCallers) {
    report_series s;
    s.days[100].calls = 3;
    s.days[101].calls = 1;
    s.days[105].calls = 2;  // its callers are undated: none counted
    s.callers["Ann"].days = {100, 101};
    s.callers["Bob"].days = {100};
    s.callers["Cy"].days = {};
    const std::vector<day_view> days = every_day(s);
    ASSERT_EQ(days.size(), 6u);
    const std::uint32_t callers[] = {2, 1, 0, 0, 0, 0};
    for (std::size_t k = 0; k < days.size(); ++k) {
        SCOPED_TRACE(k);
        const auto day = static_cast<report_day>(100 + k);
        EXPECT_EQ(days[k].day, day);
        EXPECT_EQ(days[k].callers, callers[k]);
        if (s.days.count(day) != 0) {
            EXPECT_EQ(days[k].row, &s.days.at(day));
        } else {
            EXPECT_EQ(*days[k].row, day_row{});
        }
    }
    EXPECT_TRUE(every_day(report_series{}).empty());
    report_series one;  // a single day, on either side of day 0
    one.days[-1].calls = 1;
    ASSERT_EQ(every_day(one).size(), 1u);
    EXPECT_EQ(every_day(one)[0].day, -1);
}

// The names of a CSV table's rows: its one quoted field (plain ASCII here).
std::vector<std::string> name_column(const std::string& table) {
    std::vector<std::string> names;
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        const std::size_t from = line.find('"') + 1;
        names.push_back(line.substr(from, line.find('"', from) - from));
    }
    return names;
}

std::vector<std::string> names_in(const nlohmann::ordered_json& list) {
    std::vector<std::string> names;
    for (const auto& row : list) names.push_back(row.at("name"));
    return names;
}

// One order in every list: most first, ties by name. The JSON record's (and the page's)
// top lists are the first rows of callers.csv and files.csv, ties and all; files with as
// many downloads are by name whatever their uploads.
TEST(ReportViews, TopListsAreTheFirstRowsOfTheirFiles) {
    report_series s;
    const std::pair<const char*, file_row> files[] = {
        {"B.ZIP", {2, 0}}, {"A.ZIP", {2, 5}}, {"C.ZIP", {2, 1}}, {"AA.ZIP", {2, 1}}, {"D.ZIP", {3, 0}},
        {"E.ZIP", {0, 3}}, {"F.ZIP", {1, 1}}, {"G.ZIP", {0, 1}}};
    for (const auto& [name, row] : files) s.files[name] = row;
    for (const auto& [name, calls] : {std::pair{"Cy", 2u}, {"Bob", 3u}, {"Al", 2u}, {"Dee", 3u}, {"Ed", 1u}})
        s.callers[name].calls = calls;
    const std::vector<std::string> by_downloads = {"D.ZIP", "A.ZIP", "AA.ZIP", "B.ZIP", "C.ZIP", "F.ZIP", "E.ZIP", "G.ZIP"};
    EXPECT_EQ(name_column(report_csv_table(s, 4).text), by_downloads);
    const nlohmann::ordered_json j = report_json(s, run_facts{});
    EXPECT_EQ(names_in(j.at("files").at("top_downloads")), std::vector<std::string>(by_downloads.begin(), by_downloads.end() - 2));
    EXPECT_EQ(names_in(j.at("files").at("top_uploads")),
              (std::vector<std::string>{"A.ZIP", "E.ZIP", "AA.ZIP", "C.ZIP", "F.ZIP", "G.ZIP"}));
    const std::vector<std::string> callers = name_column(report_csv_table(s, 3).text);
    EXPECT_EQ(callers, (std::vector<std::string>{"Bob", "Dee", "Al", "Cy", "Ed"}));
    EXPECT_EQ(names_in(j.at("callers").at("top")), callers);
}

TEST(ReportViews, RateClassesTileTheirWindows) {
    report_series s;
    for (std::size_t c = 0; c < s.rates.size(); ++c)
        for (std::size_t b = 0; b < rate_buckets; ++b) s.rates[c][b] = static_cast<std::uint32_t>(100 * c + b);
    const auto classes = rate_classes(s);
    const char* names[] = {"1200", "2400", "9600", "14400"};
    for (std::size_t c = 0; c < classes.size(); ++c) {
        SCOPED_TRACE(names[c]);
        EXPECT_STREQ(classes[c].name, names[c]);
        const rate_window w = window_of(report_rate_classes[c]);
        EXPECT_EQ(classes[c].buckets.front().from, w.lowest);
        EXPECT_EQ(classes[c].buckets.back().to, w.highest);
        for (std::size_t b = 0; b < rate_buckets; ++b) {
            EXPECT_LE(classes[c].buckets[b].from, classes[c].buckets[b].to);
            if (b > 0) {
                EXPECT_EQ(classes[c].buckets[b].from, classes[c].buckets[b - 1].to + 1);
            }
            EXPECT_EQ(classes[c].buckets[b].samples, 100 * c + b);
        }
    }
}

TEST(ReportViews, IsoMomentOnlyOfARealDateAndTime) {
    struct moment_case {
        const char* date;
        const char* time;
        const char* iso;
    };
    constexpr moment_case cases[] = {
        {"10-04-93", "09:05:59", "1993-10-04T09:05:59"},
        {"02-29-93", "10:00:00", ""},  // no such day
        {"10-04-93", "24:00:00", ""},
    };
    for (const moment_case& c : cases) {
        SCOPED_TRACE(c.date + std::string(" ") + c.time);
        call_moment m;
        m.date.assign(c.date);
        m.time.assign(c.time);
        EXPECT_EQ(iso_moment(m), c.iso);
    }
}

}  // namespace
}  // namespace talvor
