/*
 * Builds one call piece with nearly every kind of fact set and puts it through two paths. The
 * first saves an open call to bytes, loads it and saves it again, and feeds the loader cut and
 * lengthened bytes. The second settles pieces into a history_facts, where each lands under a day
 * key, then adds those facts to a report_series. The same piece is settled under a real date and a
 * bad one, so per-day values appear once and undivided totals twice.
 */
#include "history/day_facts.h"

#include <gtest/gtest.h>

#include "analysis/date_window.h"
#include "analysis/report_count.h"
#include "history/schema.h"

namespace talvor {
namespace {

// The numbers differ from field to field where they can, so a value that ends up in the wrong
// field shows. Both tests rely on them: changing one here means changing the sums expected below.
call_piece busy_piece() {
    call_piece p;
    p.open = p.begun = p.called_at = true;
    // The space after \x8E also ends the hex escape; a D straight after it would be read as
    // another hex digit.
    p.name = "Jane \x8E Doe";  // a code page 437 letter, kept as a byte
    p.moment.date.assign("11-02-1993");
    p.moment.time.assign("18:02:11");
    p.node = 3;
    p.counts.downloads = 2;
    p.counts.doors = 1;
    p.counts.node_calls[2] = 7;
    p.doors.letters[4] = 1;
    p.doors.runs = 1;
    p.door_lines = true;
    p.downloads.add("A.ZIP");
    p.downloads.add("B.ZIP");
    p.uploads.add("");
    p.unnamed_uploads = 1;
    p.speeds = {speed_key("2400"), speed_key("0300")};
    // At 21 digits this speed is held as text, apart from the speed_key values, yet the day's
    // facts list both kinds in one map by their text.
    p.long_speeds.add("123456789012345678901");
    p.local_logons = 1;
    p.rates[1][3] = 2;
    // One bit per cell of rates, row by row: rates[1][3] is bit 1 * rate_buckets + 3.
    p.rated_buckets = 1u << (1 * rate_buckets + 3);
    p.unclassed[0][1] = 5;
    p.rated = true;
    p.counts.minutes = 25;
    p.counts.download_bytes = 5'000'000'000;  // past 32 bits
    p.counts.upload_bytes = 9;
    p.ending = call_ending::carrier_lost;
    p.minutes_unread = 1;
    p.transfers_without_bytes = 2;
    return p;
}

// The call left open is kept with its source as bytes and comes back whole; bytes that
// are not what was saved are refused rather than read as a call.
TEST(OpenCall, ComesBackWholeAndCutBytesAreRefused) {
    const open_call call{true, speed_class::s9600, busy_piece()};
    const std::string bytes = save_open_call(call);
    open_call back;
    ASSERT_TRUE(load_open_call(bytes, back));
    // Equal bytes cannot reveal a field that saving leaves out, hence the direct comparisons that
    // follow.
    EXPECT_EQ(save_open_call(back), bytes);
    EXPECT_EQ(back.piece.name, call.piece.name);
    EXPECT_EQ(back.speed, speed_class::s9600);
    EXPECT_EQ(back.piece.speeds, call.piece.speeds);
    ASSERT_EQ(back.piece.downloads.size(), 2u);
    EXPECT_EQ(back.piece.downloads[1], "B.ZIP");
    EXPECT_EQ(back.piece.rates, call.piece.rates);
    EXPECT_EQ(back.piece.counts, call.piece.counts);
    EXPECT_EQ(back.piece.ending, call_ending::carrier_lost);
    EXPECT_EQ(back.piece.minutes_unread, 1u);
    EXPECT_EQ(back.piece.transfers_without_bytes, 2u);
    // Nothing at all, a few bytes, half, and all but the last byte; the check after the loop
    // covers one byte too many.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, bytes.size() / 2, bytes.size() - 1})
        EXPECT_FALSE(load_open_call(bytes.substr(0, cut), back)) << cut;
    EXPECT_FALSE(load_open_call(bytes + "x", back));
}

// A call's facts land on its day (or on no day, or before the calls), and the series
// made of them counts what the report's own settle counts for that call.
TEST(DayFacts, ACallLandsOnItsDayAndAddsUpAsTheReportCounts) {
    history_facts facts;
    call_piece p = busy_piece();
    settle_fact(facts, p);
    p.moment.date.assign("13-45-93");  // no real date
    settle_fact(facts, p);
    call_piece head;
    head.open = true;  // the lines before the first call: the end of a call begun before the log
    head.counts.messages = 4;
    head.counts.minutes = 3;
    head.ending = call_ending::normal;
    settle_fact(facts, head);
    call_piece closed = busy_piece();
    closed.open = false;
    settle_fact(facts, closed);
    // Two calls: the dated and the undated. The head never began one, and the closed piece adds
    // nothing. The three keys are the real day, no_day_key and before_calls_key.
    EXPECT_EQ(facts.calls, 2u);
    ASSERT_EQ(facts.days.size(), 3u);
    // Taken from a fresh piece, since p now carries the bad date.
    const std::int64_t day = *real_day(busy_piece().moment);
    ASSERT_TRUE(facts.days.contains(day));
    const day_fact& f = facts.days.at(day);
    EXPECT_EQ(f.counts.calls, 1u);
    EXPECT_EQ(f.counts.node_calls[3], 1u);
    // The 7 already in the piece stays beside the 1 that settling adds for the call's own node, 3.
    EXPECT_EQ(f.counts.node_calls[2], 7u);
    EXPECT_EQ(f.hours[18], 1u);
    EXPECT_EQ(f.files.at("A.ZIP").downloads, 1u);
    EXPECT_EQ(f.speeds.at("0300"), 1u);
    EXPECT_EQ(f.speeds.at("123456789012345678901"), 1u);
    EXPECT_EQ(f.rates[1][3], 2u);
    // Nodes are a bit mask, so node 3 alone gives 8.
    EXPECT_EQ(f.callers.at("Jane \x8E Doe").nodes, 1u << 3);
    EXPECT_EQ(f.callers.at("Jane \x8E Doe").minutes, 25u);
    EXPECT_EQ(f.counts.minutes, 25u);
    EXPECT_EQ(f.counts.download_bytes, 5'000'000'000u);
    EXPECT_EQ(f.counts.endings[static_cast<std::size_t>(call_ending::carrier_lost)], 1u);
    EXPECT_EQ(f.node_minutes[3], 25u);
    EXPECT_EQ(f.node_hour_calls[3][18], 1u);
    EXPECT_EQ(f.node_hour_minutes[3][18], 25u);
    EXPECT_EQ(f.minutes_unread, 1u);
    EXPECT_EQ(f.transfers_without_bytes, 2u);
    const day_fact& before = facts.days.at(before_calls_key);
    EXPECT_EQ(before.counts.endings[static_cast<std::size_t>(call_ending::normal)], 1u);
    EXPECT_EQ(before.counts.minutes, 3u);
    EXPECT_EQ(before.node_minutes, (std::array<std::uint32_t, node_count + 1>{}));  // no call began there
    EXPECT_EQ(facts.days.at(no_day_key).bad_date_calls, 1u);
    EXPECT_EQ(facts.days.at(before_calls_key).counts.messages, 4u);

    report_series s;
    add_facts_to_series(s, facts);
    EXPECT_EQ(s.days.at(static_cast<report_day>(day)).calls, 1u);
    EXPECT_EQ(s.undated.calls, 1u);
    EXPECT_EQ(s.before_calls.messages, 4u);
    EXPECT_EQ(s.calls_bad_date, 1u);
    // The undated call still has a readable time, so it counts under hour 18, but not under a
    // weekday, which needs a date.
    EXPECT_EQ(s.hours[18], 2u);
    EXPECT_EQ(s.weekdays[1], 1u);  // 11-02-1993 was a Tuesday
    EXPECT_EQ(s.week_hours[1][18], 1u);
    // The lookup takes the name and its hash separately, so both must come from the same bytes.
    const caller_row& caller = s.callers.find("Jane \x8E Doe", rows_by_name<caller_row>::hash("Jane \x8E Doe"))->second;
    EXPECT_EQ(caller.calls, 2u);
    EXPECT_EQ(caller.days, std::vector<report_day>{static_cast<report_day>(day)});
    EXPECT_EQ(s.door_months.at(month_index(static_cast<report_day>(day))).letters[4], 1u);
    EXPECT_EQ(s.undated_doors.runs, 1u);
    EXPECT_EQ(s.local_logons, 2u);
    // 25 minutes from each of the two calls, though only the dated one gives the caller a day.
    EXPECT_EQ(caller.minutes, 50u);
    EXPECT_EQ(s.days.at(static_cast<report_day>(day)).upload_bytes, 9u);
    EXPECT_EQ(s.undated.endings[static_cast<std::size_t>(call_ending::carrier_lost)], 1u);
    EXPECT_EQ(s.before_calls.endings[static_cast<std::size_t>(call_ending::normal)], 1u);
    EXPECT_EQ(s.node_minutes[3], 50u);
    EXPECT_EQ(s.node_hour_calls[3][18], 2u);
    EXPECT_EQ(s.node_hour_minutes[3][18], 50u);
    EXPECT_EQ(s.minutes_unread, 2u);
    EXPECT_EQ(s.transfers_without_bytes, 4u);
}

}  // namespace
}  // namespace talvor
