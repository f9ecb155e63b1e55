// The report's series from small logs whose figures are worked out by hand: hours and
// weekdays, names with bytes of every kind, speeds the bulletin does not know, what the
// lines before any call did, calls without a (real) date, transfer-rate buckets; and
// the same series however the log is cut into parts and merged.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/date_window.h"
#include "analysis/report_count.h"
#include "analysis/report_parts.h"

namespace talvor {
namespace {

std::vector<std::string> lines_of(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines counted from `from` to `to` into a part of their own, as a thread counts a chunk.
report_part count_part(const std::vector<std::string>& lines, std::size_t from, std::size_t to,
                       std::size_t name_shares = 0) {
    call_stats stats;
    report_part part;
    part.base = static_cast<std::int64_t>(from);
    part.names.resize(name_shares);
    for (std::size_t k = from; k < to; ++k) report_line(part, stats, lines[k], count_line(stats, lines[k]));
    return part;
}

// The speed class the record holds after the first `n` lines.
speed_class class_after(const std::vector<std::string>& lines, std::size_t n) {
    call_stats stats;
    for (std::size_t k = 0; k < n; ++k) count_line(stats, lines[k]);
    return stats.speed_class;
}

// The series of the log cut before each of `cuts` (ascending), the parts merged in order;
// with `backwards`, each part keeps the rows by name of the calls it saw whole in three
// shares, as threads do, and they are added last, the last part's first, each share to a
// table of its own; the tables are then added up.
report_series series_in_parts(const std::vector<std::string>& lines, const std::vector<std::size_t>& cuts,
                              bool backwards = false) {
    report_part total;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(lines.size());
    constexpr std::size_t shares = 3;
    std::vector<std::vector<deferred_name_rows>> kept(ends.size());
    for (std::size_t k = 0; k < ends.size(); ++k) {
        report_part part = count_part(lines, from, ends[k], backwards ? shares : 0);
        add_report_part(total, class_after(lines, from), std::move(part), backwards ? &kept[k] : nullptr);
        from = ends[k];
    }
    std::array<report_series, shares> tables;
    names_taken taken;
    for (std::size_t k = kept.size(); k-- > 0;)
        for (std::size_t t = 0; t < kept[k].size(); ++t) add_deferred_rows(tables[t], kept[k][t], &taken);
    for (report_series& table : tables) add_report_series(total.series, std::move(table));
    return finish_report(std::move(total));
}

report_series series_of(const std::string& log) { return series_in_parts(lines_of(log), {}); }

report_day day(const char* iso) { return *parse_iso_day(iso); }

TEST(ReportSeries, HoursAndWeekdaysOfEachCall) {
    // 10-04-93 was a Monday, 10-10-93 a Sunday; 2-digit years 00-68 are 20xx.
    const report_series s = series_of(
        "CALLER #1\nAnn called at 00:00:01 on 10-04-93\n"
        "CALLER #2\nBob called at 23:59:59 on 10-10-93\n"
        "CALLER #3\nAnn called at 13:30:00 on 10-10-93\nAnn called at 05:00:00 on 10-11-93\n"
        "CALLER #4\nCy called at 13:00:00 on 01-01-00\n");
    std::array<std::uint32_t, 24> hours{};
    hours[0] = 1, hours[23] = 1, hours[13] = 2;  // a call's first " called at " line dates it
    EXPECT_EQ(s.hours, hours);
    const std::array<std::uint32_t, 7> weekdays = {1, 0, 0, 0, 0, 1, 2};  // 01-01-2000 was a Saturday
    EXPECT_EQ(s.weekdays, weekdays);
    EXPECT_EQ(s.week_hours[0][0], 1u);
    EXPECT_EQ(s.week_hours[6][13], 1u);
    EXPECT_EQ(s.week_hours[6][23], 1u);
    EXPECT_EQ(s.week_hours[5][13], 1u);
    ASSERT_EQ(s.days.size(), 3u);
    EXPECT_EQ(s.days.at(day("1993-10-10")).calls, 2u);
    EXPECT_EQ(s.days.at(day("2000-01-01")).calls, 1u);
    EXPECT_EQ(s.days.count(day("1993-10-11")), 0u);
    const std::map<report_day, std::uint32_t> callers = callers_by_day(s);
    EXPECT_EQ(callers.at(day("1993-10-10")), 2u);
    EXPECT_EQ(s.callers.at("Ann").calls, 2u);
    EXPECT_EQ(s.callers.at("Ann").first.time.view(), "00:00:01");
    EXPECT_EQ(s.callers.at("Ann").last.date.view(), "10-10-93");
    EXPECT_EQ(s.callers.at("Ann").days, (std::vector<report_day>{day("1993-10-04"), day("1993-10-10")}));
}

// The distinct callers of each day, whichever side of 1970 the days lie and however far apart.
TEST(ReportSeries, CallersByDayCountEachCallerOnceADay) {
    const report_series s = series_of(
        "CALLER #1\nAnn called at 10:00:00 on 12-31-69\nCALLER #2\nBob called at 10:00:00 on 12-31-69\n"
        "CALLER #3\nAnn called at 11:00:00 on 12-31-69\nCALLER #4\nAnn called at 10:00:00 on 01-01-70\n"
        "CALLER #5\nCy called at 10:00:00 on 06-15-45\nCALLER #6\nBob called at 10:00:00 on 01-02-68\n"
        "CALLER #7\nDee called at 10:00:00 on 13-40-93\n");
    const std::map<report_day, std::uint32_t> expected = {
        {day("1969-12-31"), 2}, {day("1970-01-01"), 1}, {day("2045-06-15"), 1}, {day("2068-01-02"), 1}};
    EXPECT_EQ(callers_by_day(s), expected);
    EXPECT_TRUE(callers_by_day(series_of("CALLER #1\nAnn called at 10:00:00 on 13-40-93\n")).empty());
}

TEST(ReportSeries, NamesAreTheLogsBytes) {
    // A name is everything before " called at ": leading blanks, code page 437 letters,
    // quotes, commas, markup and a control byte are all kept.
    const std::string odd = std::string(" \x8E\x94ssi \"O'Neil\", <b>&amp;\x01\xFF");
    const report_series s = series_of("CALLER #1\n" + odd + " called at 10:00:00 on 10-04-93\nDownloaded A\xE1.ZIP\n" +
                                      "CALLER #2\n" + odd + " called at 11:00:00 on 10-05-93\nUploaded  X\n" +
                                      "CALLER #3\n called at 12:00:00 on 10-05-93\nUploaded A\xE1.ZIP now\n");
    ASSERT_EQ(s.callers.size(), 2u);
    EXPECT_EQ(s.callers.at(odd).calls, 2u);
    EXPECT_EQ(s.callers.at("").calls, 1u);  // nothing before the phrase: the empty name
    EXPECT_EQ(s.files.at("A\xE1.ZIP").downloads, 1u);
    EXPECT_EQ(s.files.at("A\xE1.ZIP").uploads, 1u);  // the first word only
    EXPECT_EQ(s.unnamed_uploads, 1u);  // two blanks: no word right after the phrase
    EXPECT_EQ(s.files.size(), 1u);
}

// The distinct days of a caller, each once, when the log's dates go back and come again,
// however the log is cut; and the callers of a day counted once each.
TEST(ReportSeries, ACallersDaysEachOnceWhenTheDatesGoBack) {
    const std::vector<std::string> lines = lines_of(
        "CALLER #1\nAnn called at 10:00:00 on 10-05-93\nCALLER #2\nAnn called at 10:00:00 on 10-04-93\n"
        "CALLER #3\nAnn called at 11:00:00 on 10-05-93\nCALLER #4\nBob called at 10:00:00 on 10-05-93\n"
        "CALLER #5\nAnn called at 12:00:00 on 10-04-93\nCALLER #6\nAnn called at 12:00:00 on 10-05-93\n");
    const std::vector<report_day> ann = {day("1993-10-04"), day("1993-10-05")};
    const std::map<report_day, std::uint32_t> callers = {{day("1993-10-04"), 1}, {day("1993-10-05"), 2}};
    for (std::size_t cut = 0; cut <= lines.size(); cut += 2) {
        SCOPED_TRACE("cut before line " + std::to_string(cut));
        for (const bool backwards : {false, true}) {
            const report_series s = series_in_parts(lines, {cut}, backwards);
            EXPECT_EQ(s.callers.at("Ann").calls, 5u);
            EXPECT_EQ(s.callers.at("Ann").days, ann);
            EXPECT_EQ(callers_by_day(s), callers);
        }
    }
}

// A caller of hundreds of days whose dates go back many times (logs merged one after
// another): the days that come out of order are put in order in batches, and the series
// holds each day once, in order, however the log is cut and whichever way its parts are
// added.
TEST(ReportSeries, ManyDaysOutOfOrderEachOnceInOrder) {
    std::string log;
    std::set<report_day> want;
    int number = 0;
    auto call = [&](report_day d) {
        log += "CALLER #" + std::to_string(++number) + "\nAnn called at 10:00:00 on " + format_day(d) + "\n";
        want.insert(d);
    };
    const report_day first = day("1993-01-01");
    for (int k = 0; k < 200; ++k) call(first + k);          // in order
    for (int k = 0; k < 700; ++k) call(first + k * 37 % 450);  // back and forth, old days and new
    for (int k = 300; k > 0; --k) call(first + 600 + k);     // backwards all along
    const std::vector<std::string> lines = lines_of(log);
    for (const std::size_t cut : {std::size_t{0}, lines.size() / 3, lines.size() - 2}) {
        SCOPED_TRACE(cut);
        for (const bool backwards : {false, true}) {
            const report_series s = series_in_parts(lines, {cut}, backwards);
            const caller_row& ann = s.callers.at("Ann");
            EXPECT_EQ(ann.calls, 1200u);
            EXPECT_EQ(ann.days, std::vector<report_day>(want.begin(), want.end()));
        }
    }
    // While counting, the days waiting to be put in order stay few: two days called on in
    // turn ten thousand times keep no more than 64 waiting, not one a call.
    std::string turns;
    for (int k = 0; k < 10000; ++k)
        turns += "CALLER #" + std::to_string(k) + "\nBob called at 10:00:00 on " + format_day(first + (k % 2 == 0 ? 1 : 0)) + "\n";
    const std::vector<std::string> turn_lines = lines_of(turns);
    const report_part counting = count_part(turn_lines, 0, turn_lines.size(), 0);
    const caller_row& bob = counting.series.callers.at("Bob");
    EXPECT_EQ(bob.calls, 9999u);  // the last call is still open
    EXPECT_LE(bob.days.size(), 2u + 64u);
}

// Callers of as many calls as each other in the order of their names' bytes (unsigned: a
// code page 437 letter after the ASCII ones), whether all of them are asked for or the
// first few.
TEST(ReportSeries, CallersOfEqualCallsInTheOrderOfTheirNames) {
    std::string log;
    int number = 0;
    for (const char* name : {"Cy", "Bob", "\x8Eve", "Ann", "Dee", "Bob", "Cy", "\x8Eve", "Dee", "Al", "Al", "Al"})
        log += "CALLER #" + std::to_string(++number) + "\n" + name + " called at 10:00:00 on 10-04-93\n";
    const report_series s = series_of(log);
    const std::vector<std::string> order = {"Al", "Bob", "Cy", "Dee", "\x8Eve", "Ann"};
    for (std::size_t most : {0, 2, 3, 5, 6, 20}) {
        SCOPED_TRACE(most);
        std::vector<std::string> names;
        for (const auto* row : top_callers(s, most)) names.push_back(row->first);
        const std::size_t n = most == 0 ? order.size() : std::min(most, order.size());
        EXPECT_EQ(names, std::vector<std::string>(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n)));
    }
}

TEST(ReportSeries, EverySpeedBeforeBaudOrBps) {
    const report_series s = series_of(
        "CALLER #1\nConnected at 57600 bps using Node 3\n"
        "CALLER #2\nConnected at 115200 baud\n"
        "CALLER #3\nConnected at 2400 baud then at 28800 bps\n"
        "CALLER #4\nLOCAL LOG ON\nat baud, 9600 bps, at 0300 baud, at 1200baud\n"
        "CALLER #5\nConnected at 057600 bps\nConnected at 9600 bau\nat 14400 bpsat 300 b\n");
    const std::map<std::string, std::uint32_t> speeds = {
        {"57600", 1}, {"115200", 1}, {"2400", 1}, {"28800", 1}, {"0300", 1}, {"057600", 1}, {"14400", 1}};
    EXPECT_EQ(s.speeds, speeds);
    EXPECT_EQ(s.local_logons, 1u);
    EXPECT_EQ(s.undated.node_calls[3], 1u);
    EXPECT_EQ(s.undated.node_calls[0], 4u);
    EXPECT_EQ(s.undated.calls, 5u);
    EXPECT_EQ(s.calls_without_date, 5u);
    std::vector<std::string> order = {"115200", "28800", "0300", "2400", "57600", "300"};
    std::sort(order.begin(), order.end(), speed_order);
    EXPECT_EQ(order, (std::vector<std::string>{"300", "0300", "2400", "28800", "57600", "115200"}));
}

TEST(ReportSeries, WhatCannotBePutOnADayIsCountedApart) {
    const report_series s = series_of(
        "Downloaded EARLY.ZIP\nExecuted Door A\nZmodem 2400 bps: 300 cps\n"  // before any call
        "CALLER #1\nNEW USER ADDED\nDownloaded ONE.ZIP\n"                     // no date at all
        "CALLER #2\nEve called at 10:00:00 on 13-45-93\nmsg entered\n"         // no real date
        "CALLER #3\nEve called at 25:00:00 on 02-29-96\nExecuted Door B\nImproper return from door\n");
    EXPECT_EQ(s.before_calls.downloads, 1u);
    EXPECT_EQ(s.before_calls.doors, 1u);
    EXPECT_EQ(s.before_calls.calls, 0u);
    EXPECT_EQ(s.files.at("EARLY.ZIP").downloads, 1u);
    EXPECT_EQ(s.undated.calls, 2u);
    EXPECT_EQ(s.undated.new_users, 1u);
    EXPECT_EQ(s.undated.messages, 1u);
    EXPECT_EQ(s.calls_without_date, 1u);
    EXPECT_EQ(s.calls_bad_date, 1u);
    EXPECT_EQ(s.calls_bad_time, 1u);  // 02-29-96 is real, 25:00:00 is not: a day, no hour
    const day_row& leap = s.days.at(day("1996-02-29"));
    EXPECT_EQ(leap.calls, 1u);
    EXPECT_EQ(leap.doors, 1u);
    EXPECT_EQ(leap.bad_returns, 1u);
    EXPECT_EQ(s.door_months.at(month_index(day("1996-02-29"))).letters[1], 1u);
    EXPECT_EQ(s.door_months.at(month_index(day("1996-02-29"))).bad_returns, 1u);
    EXPECT_EQ(s.undated_doors.letters[0], 1u);
    EXPECT_EQ(s.undated_doors.runs, 1u);
    std::array<std::uint32_t, 24> hours{};
    hours[10] = 1;  // a real time without a real date still has its hour
    EXPECT_EQ(s.hours, hours);
    EXPECT_EQ(s.week_hours, (std::array<std::array<std::uint32_t, 24>, 7>{}));
    EXPECT_EQ(s.rates, rate_histogram{});  // no speed class before the first connect
}

TEST(ReportSeries, TransferRatesFallInTheSamplersBuckets) {
    // 2400: 80 to 500, ten buckets of 421 / 10 rates, the first 80 to 122; 14400: 800 to 4500.
    const report_series s = series_of(
        "CALLER #1\nConnected at 2400 baud\nZ 2400 bps: 80 cps\nZ 2400 bps: 122 cps\nZ 2400 bps: 123 cps\n"
        "E 2400 bps: 500 cps\nZ 2400 bps: 501 cps\nZ 2400 bps: 79 cps\n"
        "Error Correction Connection\ne x2400bps: 300 cps\nZ " +
        std::string(300, '.') +  // a "bps" far into a long line
        " 2400 bps: 200 cps\n"
        "CALLER #2\nConnected at 57600 bps\nZ 57600 bps:4500 cps\n"  // 57600 sets no class: 2400 still
        "Connected at 14400 bps\nZ 14400 bps:4500 cps\n");
    EXPECT_EQ(rate_bucket_bounds(speed_class::s2400, 0), (std::pair<std::uint32_t, std::uint32_t>{80, 122}));
    EXPECT_EQ(rate_bucket_bounds(speed_class::s2400, 9), (std::pair<std::uint32_t, std::uint32_t>{459, 500}));
    EXPECT_EQ(rate_bucket_bounds(speed_class::s14400, 9).second, 4500u);
    rate_histogram expected{};
    expected[1][0] = 2;  // 80, 122
    expected[1][1] = 1;  // 123
    expected[1][9] = 1;  // 500
    expected[1][5] = 1;  // 300: a "bps" with no blank before it
    expected[1][2] = 1;  // 200: a "bps" far into a long line
    expected[3][9] = 1;  // 4500 at 14400
    EXPECT_EQ(s.rates, expected);
    for (int c = 0; c < 4; ++c)
        for (int b = 0; b + 1 < rate_buckets; ++b)
            EXPECT_EQ(rate_bucket_bounds(report_rate_classes[c], b).second + 1,
                      rate_bucket_bounds(report_rate_classes[c], b + 1).first);
}

// How each call ended, by its last line that names an ending; a call with none is counted
// as such, and an ending before the first call is that of a call begun before the log.
TEST(ReportSeries, EachCallEndsAsItsLastEndingLineSays) {
    struct ending_case {
        const char* lines;  // after the call's date line
        call_ending ending;
    };
    const ending_case cases[] = {
        {"Logged off normally\n", call_ending::normal},
        {"Carrier lost\n", call_ending::carrier_lost},
        {"Time limit reached, logged off\n", call_ending::time_limit},
        {"No activity log off\n", call_ending::no_activity},
        {"Incorrect password\nHung up after 3 password failures\n", call_ending::password_failures},
        {"Downloaded A.ZIP\nMinutes used: 3\n", call_ending::none},
        {"Carrier lost\nLogged off normally\n", call_ending::normal},  // the last one
        {"Logged off normally now\n", call_ending::normal},          // the phrase begins the line
        {" Carrier lost\n", call_ending::none},                       // it does not begin it
        {"Carrier los\n", call_ending::none},
        {"carrier lost\n", call_ending::none},
        {"Time limit reached\n", call_ending::none},
    };
    for (const ending_case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::vector<std::string> lines =
            lines_of(std::string("CALLER #1\nAnn called at 10:00:00 on 10-04-93\n") + c.lines + "CALLER #2\n");
        std::array<std::uint32_t, ending_count> expected{};
        expected[static_cast<std::size_t>(c.ending)] = 1;
        for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
            const report_series s = series_in_parts(lines, {cut});
            EXPECT_EQ(s.days.at(day("1993-10-04")).endings, expected);
            EXPECT_EQ(s.undated.endings[0], 1u);  // call 2: no date, no ending
        }
    }
    const report_series early = series_of("Carrier lost\nCALLER #1\nLogged off normally\n");
    EXPECT_EQ(early.before_calls.endings[static_cast<std::size_t>(call_ending::carrier_lost)], 1u);
    EXPECT_EQ(early.before_calls.calls, 0u);
    EXPECT_EQ(early.undated.endings[static_cast<std::size_t>(call_ending::normal)], 1u);
    EXPECT_EQ(series_of("Minutes used: 5\n").before_calls.endings, (std::array<std::uint32_t, ending_count>{}));
}

// The minutes of a call's "Minutes used:" lines go to its day, its caller, its node and
// the hour it began; a line without a number to read is counted apart.
TEST(ReportSeries, MinutesUsedGoToTheCallsDayCallerNodeAndHour) {
    const report_series s = series_of(
        "Minutes used: 7\n"  // before the first call
        "CALLER #1\nAnn called at 10:15:00 on 10-04-93\nConnected at 2400 baud using Node 2\nMinutes used: 19\n"
        "CALLER #2\nAnn called at 23:59:00 on 10-04-93\nMinutes used: 5\nMinutes used: 1\n"  // no node line
        "CALLER #3\nBob called at 10:00:00 on 10-05-93\nLOCAL LOG ON using Node 2\nMinutes used: 40 \n"
        "CALLER #4\nBob called at 99:00:00 on 10-05-93\nConnected at 9600 bps using Node 3\nMinutes used: 2\n"
        "CALLER #5\nCy called at 10:00:00\nMinutes used: 11\n"  // no date
        "CALLER #6\nCy called at 10:00:00 on 10-06-93\nMinutes used: \nMinutes used: x\n"
        "Minutes used: 1234567890\nMinutes used:9\nMinutes used: 999999999\n");
    EXPECT_EQ(s.before_calls.minutes, 7u);
    EXPECT_EQ(s.days.at(day("1993-10-04")).minutes, 25u);
    EXPECT_EQ(s.days.at(day("1993-10-05")).minutes, 42u);
    EXPECT_EQ(s.undated.minutes, 11u);
    EXPECT_EQ(s.days.at(day("1993-10-06")).minutes, 999999999u);
    EXPECT_EQ(s.minutes_unread, 3u);  // no digits, a letter, ten digits ("Minutes used:9" is no such line)
    EXPECT_EQ(s.callers.at("Ann").minutes, 25u);
    EXPECT_EQ(s.callers.at("Bob").minutes, 42u);
    EXPECT_EQ(s.callers.at("Cy").minutes, 999999999u + 11u);
    const std::array<std::uint32_t, node_count + 1> nodes = {6 + 11 + 999999999u, 0, 59, 2, 0, 0, 0, 0, 0};
    EXPECT_EQ(s.node_minutes, nodes);
    EXPECT_EQ(s.node_hour_calls[2][10], 2u);
    EXPECT_EQ(s.node_hour_minutes[2][10], 59u);
    EXPECT_EQ(s.node_hour_calls[0][23], 1u);
    EXPECT_EQ(s.node_hour_minutes[0][23], 6u);
    EXPECT_EQ(s.node_hour_calls[0][10], 2u);  // the undated call has its hour
    EXPECT_EQ(s.node_hour_minutes[0][10], 11u + 999999999u);
    std::uint64_t calls = 0;
    for (const auto& node : s.node_hour_calls)
        for (const std::uint32_t n : node) calls += n;
    EXPECT_EQ(calls, 5u);  // all but the call of no real time
    EXPECT_EQ(s.node_hour_calls[3], (std::array<std::uint32_t, 24>{}));
}

// The bytes of the transfer lines, downloads and uploads apart, on the call's day; an
// aborted transfer's bytes are those it moved; a transfer line without them is counted.
TEST(ReportSeries, TransferLinesGiveTheirBytes) {
    struct bytes_case {
        const char* line;
        std::uint64_t down, up;
        std::uint32_t without;
    };
    const bytes_case cases[] = {
        {"Zmodem D/L WORD.ZIP 460927 bytes, 14400 bps:1319 cps", 460927, 0, 0},
        {"Ymodem-G U/L RACER48.TXT 31180 bytes, 14400 bps:1396 cps", 0, 31180, 0},
        {"Xmodem-1K D/L A.GIF aborted after 1024 bytes, 2400 bps:  12 cps", 1024, 0, 0},
        {"External file transfer: Puma D/L EDIT51.ZIP, 2400 bps: 216 cps", 0, 0, 1},
        {"External file transfer: Puma U/L EDIT51.ZIP aborted, 2400 bps:   0 cps", 0, 0, 1},
        {"Zmodem D/L X 999999999999999 bytes, 9600 bps: 900 cps", 999999999999999, 0, 0},
        {"Zmodem D/L X 9999999999999999 bytes, 9600 bps: 900 cps", 0, 0, 1},  // past 15 digits
        {"Zmodem D/L X 12 bits, 9600 bps: 900 cps", 0, 0, 1},
        {"Zmodem session began with nothing", 0, 0, 0},  // no transfer line
        {"Zmodem X/L X 12 bytes, 9600 bps: 900 cps", 0, 0, 0},
        {"Xmodem D/L  5 bytes,", 5, 0, 0},  // an empty name
        {"Kermit D/L X 5 bytes,", 0, 0, 0},  // a protocol the log does not write
    };
    for (const bytes_case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string log = std::string("CALLER #1\nAnn called at 10:00:00 on 10-04-93\n") + c.line + "\n" + c.line +
                                "\nCALLER #2\n";
        const report_series s = series_of(log);
        EXPECT_EQ(s.days.at(day("1993-10-04")).download_bytes, 2 * c.down);
        EXPECT_EQ(s.days.at(day("1993-10-04")).upload_bytes, 2 * c.up);
        EXPECT_EQ(s.transfers_without_bytes, 2 * c.without);
        EXPECT_EQ(series_of(std::string(c.line) + "\n").before_calls.download_bytes, c.down);
    }
}

// A log with something of every series, where a cut between any two lines splits a
// call from its date, its node, its transfers or its connect.
const char* every_series_log =
    "Uploaded FIRST.ZIP\nZmodem 9600 bps: 900 cps\n"
    "CALLER #1\nAnn called at 09:15:00 on 10-04-93\nConnected at 9600 bps using Node 2\n"
    "Zmodem 9600 bps: 900 cps\nDownloaded A.ZIP\nExecuted Door C\n"
    "CALLER #2\nConnected at 2400 baud using Node 1\nBob called at 22:00:00 on 10-05-93\n"
    "Zmodem 2400 bps: 240 cps\nNEW USER ADDED\nmsg entered\n"
    "CALLER #3\nZmodem 2400 bps: 100 cps\nAnn called at 09:00:00 on 10-05-93\nUploaded A.ZIP\n"
    "Connected at 57600 bps using Node 8\nExecuted Door Z\nImproper return from door\n"
    "CALLER #4\nNEW USER ADDED\n"
    "CALLER #5\nCy called at 00:30:00 on 11-01-93\nConnected at 14400 bps using Node 3\n"
    "Zmodem 14400 bps:1500 cps\nDownloaded A.ZIP\nDownloaded B.ZIP\nLOCAL LOG ON\n"
    "Zmodem D/L B.ZIP 5000 bytes, 14400 bps:1500 cps\nCarrier lost\nMinutes used: 12\n"
    "CALLER #6\nDee called at 08:00:00 on 11-01-93\nConnected at 2400 baud using Node 2\nMinutes used: 3\n"
    "Ymodem-G U/L C.ZIP 700 bytes, 2400 bps: 200 cps\nLogged off normally\nMinutes used: 4\n";

TEST(ReportSeries, PartsMergeToTheSeriesOfTheWhole) {
    const std::vector<std::string> lines = lines_of(every_series_log);
    const report_series whole = series_in_parts(lines, {});
    // The log's figures, so that the comparison below compares something.
    EXPECT_EQ(whole.days.size(), 3u);
    EXPECT_EQ(whole.callers.at("Ann").calls, 2u);
    EXPECT_EQ(whole.callers.at("Ann").nodes, 1u << 2 | 1u << 8);
    EXPECT_EQ(whole.files.at("A.ZIP").downloads, 2u);
    EXPECT_EQ(whole.rates[2][5], 1u);  // 900 at 9600: (900 - 500) * 10 / 751 = 5
    EXPECT_EQ(whole.rates[1][3], 1u);  // 240 at 2400; 100 at 2400 in the next call too
    EXPECT_EQ(whole.rates[1][0], 1u);
    EXPECT_EQ(whole.undated.calls, 1u);
    EXPECT_EQ(whole.before_calls.uploads, 1u);
    EXPECT_EQ(whole.callers.at("Dee").minutes, 7u);
    EXPECT_EQ(whole.days.at(day("1993-11-01")).minutes, 19u);
    EXPECT_EQ(whole.days.at(day("1993-11-01")).download_bytes, 5000u);
    EXPECT_EQ(whole.days.at(day("1993-11-01")).upload_bytes, 700u);
    EXPECT_EQ(whole.days.at(day("1993-11-01")).endings[static_cast<std::size_t>(call_ending::carrier_lost)], 1u);
    EXPECT_EQ(whole.node_hour_minutes[2][8], 7u);
    EXPECT_EQ(whole.node_minutes[3], 12u);
    for (std::size_t a = 0; a <= lines.size(); ++a) {
        SCOPED_TRACE("cut before line " + std::to_string(a));
        EXPECT_EQ(series_in_parts(lines, {a}), whole);
        for (std::size_t b = a; b <= lines.size(); b += 3) {
            EXPECT_EQ(series_in_parts(lines, {a, b}), whole);
            EXPECT_EQ(series_in_parts(lines, {a, b}, true), whole);
        }
    }
    std::vector<std::size_t> every_line;
    for (std::size_t k = 1; k < lines.size(); ++k) every_line.push_back(k);
    EXPECT_EQ(series_in_parts(lines, every_line), whole);
}

// A part copied or moved while its calls are settled into its series goes on into its
// own series, not into the one it came from: settling keeps where it found a day's row
// and a speed's count, which are the original's.
TEST(ReportSeries, ACopiedOrMovedPartCountsIntoItsOwnSeries) {
    const std::vector<std::string> lines = lines_of(every_series_log);
    const report_series whole = series_in_parts(lines, {});
    for (std::size_t cut = 1; cut < lines.size(); ++cut) {
        SCOPED_TRACE("copied before line " + std::to_string(cut));
        call_stats stats;
        report_part original;
        for (std::size_t k = 0; k < cut; ++k) report_line(original, stats, lines[k], count_line(stats, lines[k]));
        report_part copy = original;
        report_part moved_from = original;
        report_part moved = std::move(moved_from);
        const call_stats at_cut = stats;
        for (report_part* part : {&original, &copy, &moved}) {
            call_stats on = at_cut;
            for (std::size_t k = cut; k < lines.size(); ++k) report_line(*part, on, lines[k], count_line(on, lines[k]));
        }
        for (report_part* part : {&original, &copy, &moved}) {
            report_part total;
            add_report_part(total, speed_class::none, std::move(*part));
            EXPECT_EQ(finish_report(std::move(total)), whole);
        }
    }
}

TEST(ReportSeries, ADroppedCallLeavesNoTrace) {
    // The date window drops the open call: none of its lines count, the next call does.
    const std::vector<std::string> lines = lines_of(every_series_log);
    call_stats stats;
    report_part part;
    for (const std::string& line : lines) {
        if (begins_call(line) && line == "CALLER #3") drop_open_call(part);  // drops call 2
        report_line(part, stats, line, count_line(stats, line));
    }
    report_part total;
    add_report_part(total, speed_class::none, std::move(part));
    const report_series s = finish_report(std::move(total));
    EXPECT_EQ(s.callers.count("Bob"), 0u);
    EXPECT_EQ(s.days.at(day("1993-10-05")).calls, 1u);
    EXPECT_EQ(s.days.at(day("1993-10-05")).new_users, 0u);
    EXPECT_EQ(s.rates[1][3], 0u);
    EXPECT_EQ(s.callers.at("Ann").calls, 2u);
}

TEST(ReportSeries, PastTheBoundOfNamesTheSeriesSaySo) {
    // A part whose series holds the most callers there may be: one more name, counted or
    // merged, is not taken in silence.
    report_part part;
    part.series.callers.reserve(most_report_callers);
    for (std::size_t k = 0; k < most_report_callers; ++k) part.series.callers["n" + std::to_string(k)].calls = 1;
    call_stats stats;
    for (const std::string line : {"CALLER #1", "n7 called at 10:00:00 on 10-04-93", "CALLER #2"})
        report_line(part, stats, line, count_line(stats, line));
    EXPECT_FALSE(part.series.too_many_callers);  // a name it holds already
    report_line(part, stats, "Somebody New called at 10:00:00 on 10-04-93",
                count_line(stats, "Somebody New called at 10:00:00 on 10-04-93"));
    report_part later;
    for (const std::string line : {"CALLER #3", "Another called at 11:00:00 on 10-04-93", "CALLER #4"})
        report_line(later, stats, line, count_line(stats, line));
    EXPECT_FALSE(later.series.too_many_callers);
    report_part total;
    add_report_part(total, speed_class::none, std::move(part));
    EXPECT_FALSE(total.series.too_many_callers);  // the new name's call is still open
    add_report_part(total, speed_class::none, std::move(later));  // settles it: past the bound
    const report_series s = finish_report(std::move(total));
    EXPECT_TRUE(s.too_many_callers);
    EXPECT_EQ(s.callers.size(), most_report_callers);
    EXPECT_EQ(s.callers.at("n7").calls, 2u);
    EXPECT_FALSE(s.too_many_files);
}

}  // namespace
}  // namespace talvor
