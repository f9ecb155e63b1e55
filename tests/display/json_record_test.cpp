// The JSON record read back by the library: every field is the record's.
#include "display/json_record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analysis/day_span.h"
#include "display/display_cases.h"

namespace talvor {
namespace {

using namespace testing;
using nlohmann::json;

// Every member the manual lists, against the record it was made from.
void expect_record(const json& j, const call_stats& s) {
    // Members are looked up with at(), which throws when a name is missing, so a renamed or
    // dropped member fails the test instead of comparing against a null.
    const counter_array& c = s.counts;
    EXPECT_EQ(j.at("format_version"), 3);
    // line_number stands one past the last line read: a record with line_number 1000 must report
    // 999 lines.
    EXPECT_EQ(j.at("log").at("lines_read"), s.line_number - 1);
    EXPECT_EQ(j.at("first_call").at("date"), s.first_date.c_str());
    EXPECT_EQ(j.at("first_call").at("time"), s.first_time.c_str());
    EXPECT_EQ(j.at("last_call").at("date"), s.last_date.c_str());
    EXPECT_EQ(j.at("last_call").at("time"), s.last_time.c_str());
    EXPECT_EQ(j.at("caller_number"), s.caller_number.c_str());
    EXPECT_EQ(j.at("day_span"), s.day_span);
    // The expected averages come from per_day_average itself, so these three lines check that each
    // member takes the right counter and the record's day span, not the division.
    EXPECT_EQ(j.at("per_day").at("calls"), per_day_average(c[counter::callers], s.day_span));
    EXPECT_EQ(j.at("per_day").at("downloads"), per_day_average(c[counter::downloads], s.day_span));
    EXPECT_EQ(j.at("per_day").at("doors"), per_day_average(c[counter::doors_run], s.day_span));
    // The exact averages round down to the bulletin's whole ones (counts and spans are positive here).
    const json& exact = j.at("per_day").at("exact");
    for (const char* name : {"calls", "downloads", "doors"}) {
        SCOPED_TRACE(name);
        // The parser keeps 2 and 2.0 apart as integer and float, so a whole average has to be
        // written with its fraction to pass here.
        EXPECT_TRUE(exact.at(name).is_number_float());
        // The cast drops the fraction: an exact 3.75 must stand beside a whole 3.
        EXPECT_EQ(static_cast<std::int32_t>(exact.at(name).get<double>()),
                  j.at("per_day").at(name).get<std::int32_t>());
    }

    const json& calls = j.at("calls");
    EXPECT_EQ(calls.at("callers"), c[counter::callers]);
    EXPECT_EQ(calls.at("local_logons"), c[counter::local_logons]);
    // A failed ASSERT returns from this helper only; the calling test goes on with its own checks
    // after it.
    ASSERT_EQ(calls.at("nodes").size(), 8u);
    // Node names count from 1 and node_counter from 0, so member "1" is checked against
    // node_counter(0) and "8" against node_counter(7).
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(calls.at("nodes").at(std::to_string(k + 1)), c[node_counter(k)]);
    // The size check catches extra members and the loop missing ones, so together they pin the
    // exact set of speeds.
    ASSERT_EQ(calls.at("speeds").size(), connect_speeds.size());
    for (std::size_t k = 0; k < connect_speeds.size(); ++k)
        EXPECT_EQ(calls.at("speeds").at(std::to_string(connect_speeds[k])), c[speed_counter(k)]);

    const std::pair<const char*, counter> general[] = {
        {"uploads", counter::uploads},         {"downloads", counter::downloads},
        {"ext_xfers", counter::ext_xfers},     {"messages_left", counter::messages_left},
        {"deleted_msgs", counter::deleted_msgs}, {"bulletins_read", counter::bulletins_read},
        {"invalid_pw", counter::invalid_pw},   {"changed_pw", counter::changed_pw},
        {"used_ansi", counter::used_ansi},     {"comments", counter::comments},
        {"node_chats", counter::node_chats},   {"phone_changes", counter::phone_changes},
        {"new_callers", counter::new_callers}, {"sysop_pages", counter::sysop_pages},
        {"error_corr", counter::error_corr},   {"sleep_timeouts", counter::sleep_timeouts},
    };
    // A counter added to this JSON object must also be added to the table above, or the sizes
    // differ.
    EXPECT_EQ(j.at("general").size(), std::size(general));
    for (const auto& [name, id] : general) EXPECT_EQ(j.at("general").at(name), c[id]) << name;

    const json& doors = j.at("doors");
    EXPECT_EQ(doors.at("doors_run"), c[counter::doors_run]);
    EXPECT_EQ(doors.at("bad_returns"), c[counter::bad_returns]);
    EXPECT_EQ(doors.at("lakota_runs"), c[counter::lakota_runs]);
    EXPECT_EQ(doors.at("sfmail_runs"), c[counter::sfmail_runs]);
    EXPECT_EQ(doors.at("jetmail_runs"), c[counter::jetmail_runs]);
    ASSERT_EQ(doors.at("letters").size(), door_letters.size());
    for (std::size_t k = 0; k < door_letters.size(); ++k)
        EXPECT_EQ(doors.at("letters").at(std::string(1, door_letters[k])), c[door_counter(k)]);
    // The run count decides, not the letter: a record with a letter in top_door but 0 runs must
    // still give null.
    if (s.top_door_runs == 0) {
        EXPECT_TRUE(doors.at("top_door").is_null());  // no door ran
    } else {
        EXPECT_EQ(doors.at("top_door").at("letter"), s.top_door.c_str());
        EXPECT_EQ(doors.at("top_door").at("runs"), s.top_door_runs);
    }

    const std::pair<const char*, const rate_class*> classes[] = {
        {"1200", &s.rate_1200}, {"2400", &s.rate_2400}, {"9600", &s.rate_9600}, {"14400", &s.rate_14400}};
    EXPECT_EQ(j.at("transfer_rates").size(), 4u);
    for (const auto& [name, r] : classes) {
        EXPECT_EQ(j.at("transfer_rates").at(name).at("average"), r->average);
        EXPECT_EQ(j.at("transfer_rates").at(name).at("max"), r->max);
        EXPECT_EQ(j.at("transfer_rates").at(name).at("samples"), r->samples);
    }
}

TEST(JsonRecord, EveryFieldReadsBack) {
    // The case number varies the fields set below, so that successive cases carry different values
    // and reach different branches.
    int i = 0;
    for (const golden_case& c : golden_cases) {
        SCOPED_TRACE(c.name);
        call_stats s = c.stats();
        s.line_number = 1000 + i;
        s.caller_number.assign("1234");
        // Indexing by case number needs at least as many door letters as there are golden cases.
        s.top_door.assign(std::string(1, door_letters[static_cast<std::size_t>(i)]));
        // The first case gets 0 runs and so takes the null branch of top_door, although its letter
        // is set; the second gets 7.
        s.top_door_runs = 7 * i;
        s.rate_2400.samples = 3 + static_cast<std::uint32_t>(i);
        // The step comes before the run facts, so from here on i counts from 1: the first case has
        // no dates and stopped_by_key false, the second an open-ended window and stopped_by_key
        // true, the third a closed window of 7 days. Moving it would shift which case gets which.
        ++i;
        run_facts facts{"/bbs/logs/CALLERS.LOG", i % 2 == 0, std::nullopt};
        if (i == 2) facts.dates = json_dates{"10-01-1993", "", 0};
        if (i == 3) facts.dates = json_dates{"10-25-1993", "10-31-1993", 7};
        const std::string text = json_record(s, facts);
        ASSERT_EQ(text.back(), '\n');
        const json j = json::parse(text);
        expect_record(j, s);
        EXPECT_EQ(j.at("log").at("path"), facts.log_path);
        EXPECT_EQ(j.at("log").at("stopped_by_key"), facts.stopped_by_key);
        if (!facts.dates) {
            EXPECT_TRUE(j.at("window").is_null());
        } else {
            const json& w = j.at("window");
            EXPECT_EQ(w.at("since"), facts.dates->since);
            // An empty until means a window with no end, which is written as null and not as an
            // empty string; the same goes for 0 days below.
            if (facts.dates->until.empty()) {
                EXPECT_TRUE(w.at("until").is_null());
            } else {
                EXPECT_EQ(w.at("until"), facts.dates->until);
            }
            if (facts.dates->days == 0) {
                EXPECT_TRUE(w.at("days").is_null());
            } else {
                EXPECT_EQ(w.at("days"), facts.dates->days);
            }
        }
    }
}

// Text from the log is code page 437; the path is the system's.
TEST(JsonRecord, TextComesOutAsUtf8) {
    call_stats s = sample_stats();
    // One byte from each awkward group: 0xFE is a block in code page 437, 0x01 a control code that
    // has a glyph there, and the quote and backslash need escaping in JSON.
    s.first_date.assign("\xFE\x01\"\\");
    s.last_time.assign("\x81\xE1");
    // The path is taken as UTF-8, so C3 A9 stays one é, while the lone FF can't begin any UTF-8
    // sequence. Read as code page 437 like the dates, the é would come out as two characters.
    const json j = json::parse(json_record(s, {"/logs/caf\xC3\xA9/bad\xFF", false, std::nullopt}));
    EXPECT_EQ(j.at("first_call").at("date"), "■☺\"\\");
    EXPECT_EQ(j.at("last_call").at("time"), "üß");
    EXPECT_EQ(j.at("log").at("path"), "/logs/café/bad\xEF\xBF\xBD");  // a byte that is not UTF-8 replaced
}

// The dates of the log beside their ISO 8601 forms (two-digit years by the window of the
// call dates), null where the texts are no real date and time; the run's own facts.
TEST(JsonRecord, IsoDatesProgramAndTime) {
    // The rows fix the century on both sides: 00 and 68 fall in the 2000s, 93 in the 1900s.
    // 02-29-00 is real because 2000 is a leap year. Dates are month first, so 13-01-93 has no
    // month, and a time needs two digits in each part and an hour below 24.
    const struct {
        const char* date;
        const char* time;
        const char* iso;  // nullptr: null
    } cases[] = {
        {"10-04-93", "14:49:37", "1993-10-04T14:49:37"},
        {"02-29-00", "00:00:00", "2000-02-29T00:00:00"},
        {"12-31-68", "23:59:59", "2068-12-31T23:59:59"},
        {"02-29-01", "10:00:00", nullptr},  // no such day
        {"13-01-93", "10:00:00", nullptr},
        {"10-04-93", "24:00:00", nullptr},
        {"10-04-93", "1:2:3", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.time);
        call_stats s = sample_stats();
        s.first_date.assign(c.date);
        s.first_time.assign(c.time);
        // The program version and the time of generation are handed in with the facts, so the
        // expected text doesn't depend on the clock.
        run_facts facts{"CALLERS.LOG", false, json_dates{"10-01-1993", "", 0, "1993-10-01", ""}, "1.2",
                        "2026-12-25T04:15:00Z"};
        const json j = json::parse(json_record(s, facts));
        if (c.iso == nullptr) {
            EXPECT_TRUE(j.at("first_call").at("iso").is_null());
        } else {
            EXPECT_EQ(j.at("first_call").at("iso"), c.iso);
        }
        // The whole object is compared, so an extra member in it would fail too. The parentheses
        // of json(...) also keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(j.at("program"), json({{"name", "talvor"}, {"version", "1.2"}}));
        EXPECT_EQ(j.at("generated_at"), "2026-12-25T04:15:00Z");
        EXPECT_EQ(j.at("window").at("since_iso"), "1993-10-01");
        EXPECT_TRUE(j.at("window").at("until_iso").is_null());
    }
}

}  // namespace
}  // namespace talvor
