// Counting a line: what each phrase counts, lines with several phrases, the captured
// caller number, date and time, the speed class, and what the line reports to the
// screen's trace-keeping cells.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "analysis/calendar.h"
#include "analysis/count_line.h"
#include "stats_fields.h"

namespace talvor {
namespace {

using testing::nonzero_counters;

// googletest builds a new fixture for each test, so `stats` starts as a default record. Tests
// whose cases must each start from nothing count into a local `fresh` record instead, as otherwise
// the counters of one case would show up in the next.
struct classifier : ::testing::Test {
    call_stats stats;

    // Successive calls in one test act as consecutive lines of a log, each adding to what the one
    // before left.
    rules_acted scan(const std::string& line) { return count_line(stats, line); }
};

// Each phrase alone: its counter becomes 1, and the line leaves no traces.
struct phrase_case {
    const char* phrase;
    // Written as nonzero_counters prints it, without the `=1` that the comparison adds.
    const char* counter;
};

const phrase_case phrase_cases[] = {
    {"LOCAL LOG ON", "local_logons"},
    {"at 300 baud", "speed_calls[300]"},       {"at 1200 baud", "speed_calls[1200]"},
    {"at 2400 baud", "speed_calls[2400]"},     {"at 4800 baud", "speed_calls[4800]"},
    {"at 9600 baud", "speed_calls[9600]"},     {"at 12000 baud", "speed_calls[12000]"},
    {"at 14400 baud", "speed_calls[14400]"},   {"at 16800 baud", "speed_calls[16800]"},
    {"at 19200 baud", "speed_calls[19200]"},   {"at 38400 baud", "speed_calls[38400]"},
    {"at 300 bps", "speed_calls[300]"},        {"at 1200 bps", "speed_calls[1200]"},
    {"at 2400 bps", "speed_calls[2400]"},      {"at 4800 bps", "speed_calls[4800]"},
    {"at 9600 bps", "speed_calls[9600]"},      {"at 12000 bps", "speed_calls[12000]"},
    {"at 14400 bps", "speed_calls[14400]"},    {"at 16800 bps", "speed_calls[16800]"},
    {"at 19200 bps", "speed_calls[19200]"},    {"at 38400 bps", "speed_calls[38400]"},
    {"using Node 1", "node_calls[1]"},         {"using Node 2", "node_calls[2]"},
    {"using Node 3", "node_calls[3]"},         {"using Node 4", "node_calls[4]"},
    {"using Node 5", "node_calls[5]"},         {"using Node 6", "node_calls[6]"},
    {"using Node 7", "node_calls[7]"},         {"using Node 8", "node_calls[8]"},
    {"Message deleted", "deleted_msgs"},      {"External file transfer", "ext_xfers"},
    {"Downloaded", "downloads"},              {"Error Correction Connection", "error_corr"},
    {"ANSI Color Graphics Selected", "used_ansi"}, {"Incorrect password", "invalid_pw"},
    {"Executed Door", "doors_run"},           {"msg entered", "messages_left"},
    {"Bulletin No.", "bulletins_read"},        {"Uploaded", "uploads"},
    {"Improper return from door", "bad_returns"}, {"Requested CHAT", "sysop_pages"},
    {"NEW USER ADDED", "new_callers"},        {"Comment left for Sysop", "comments"},
    {"Changed phone number", "phone_changes"}, {"Changed password", "changed_pw"},
    {"Entered node chat", "node_chats"},      {"No activity log off", "sleep_timeouts"},
    {"LAKOTA used", "lakota_runs"},           {"began SFMail", "sfmail_runs"},
    {"Opened DOOR JetMail", "jetmail_runs"},
};

TEST_F(classifier, each_phrase_counts_once) {
    for (const phrase_case& c : phrase_cases) {
        SCOPED_TRACE(c.phrase);
        call_stats fresh;
        // Framed by text that matches nothing, so that the phrase is found anywhere.
        const rules_acted acted = count_line(fresh, std::string("xx ") + c.phrase + " yy");
        // The whole text is compared, so a phrase that moved a second counter would fail too. In
        // `Executed Door yy` a character stands in the letter's place, yet doors_run alone may
        // change.
        EXPECT_EQ(nonzero_counters(fresh), std::string(c.counter) + "=1");
        // The frame matters here. A line that begins with E or Z is a transfer line, and the first
        // one in a record changes the rate line; without `xx ` in front, `Executed Door` or `Error
        // Correction Connection` would leave that trace.
        EXPECT_FALSE(leaves_traces(acted));
    }
}

TEST_F(classifier, each_door_letter_counts_the_door_and_the_letter_and_asks_for_the_echo) {
    for (std::size_t k = 0; k < door_letters.size(); ++k) {
        const std::string line = std::string("Executed Door ") + door_letters[k] + " (18:02)";
        SCOPED_TRACE(line);
        // A new record for each letter keeps the rate-line check below true. These lines carry no
        // rate, so they change that line just by being the first transfer line of their record;
        // with a shared one the check would fail from the second letter on.
        call_stats fresh;
        const rules_acted acted = count_line(fresh, line);
        EXPECT_EQ(nonzero_counters(fresh), std::string("doors_run=1 door_runs[") + door_letters[k] + "]=1");
        ASSERT_TRUE(leaves_traces(acted));
        const line_changes changes = changes_of(acted);
        EXPECT_TRUE(changes.door_line);
        EXPECT_TRUE(changes.counted_door);
        EXPECT_FALSE(changes.caller_number || changes.call_time);
        EXPECT_TRUE(changes.rate_line);  // the first line that begins with Z or E
    }
}

TEST_F(classifier, a_line_with_several_phrases_acts_on_each_in_table_order) {
    const std::string line =
        "CALLER #77 called at 10:11:12 on 01-02-93 at 2400 baud using Node 3 Downloaded Executed Door K";
    const line_changes changes = changes_of(scan(line));
    // Six counters move for one line: finding one phrase does not end the search for the others.
    EXPECT_EQ(nonzero_counters(stats),
              "callers=1 downloads=1 doors_run=1 speed_calls[2400]=1 node_calls[3]=1 door_runs[K]=1");
    EXPECT_TRUE(changes.caller_number && changes.call_time && changes.door_line && changes.counted_caller &&
                changes.counted_download && changes.counted_door);
    // The line begins with C, so it is no transfer line, whatever speed it names.
    EXPECT_FALSE(changes.rate_line);
    // Eight characters are taken after the `#`, with no check for digits: `77`, the blank and
    // `calle`.
    EXPECT_EQ(stats.caller_number.view(), "77 calle");
    EXPECT_EQ(stats.last_time.view(), "10:11:12");
    EXPECT_EQ(stats.last_date.view(), "01-02-93");
    EXPECT_EQ(stats.speed_class, speed_class::s2400);
}

TEST_F(classifier, the_same_phrase_twice_in_a_line_counts_once) {
    // A phrase is either in the line or not, so the second file named here is not counted.
    scan("Downloaded A.ZIP, Downloaded B.ZIP");
    EXPECT_EQ(nonzero_counters(stats), "downloads=1");
}

TEST_F(classifier, the_baud_and_bps_phrase_of_one_speed_share_counter_and_cell) {
    // This gives 2, unlike a repeated phrase: the baud and the bps wording are two phrases, each
    // found once, that add to the same counter.
    scan("at 2400 baud, at 2400 bps");
    EXPECT_EQ(nonzero_counters(stats), "speed_calls[2400]=2");
}

TEST_F(classifier, doors_g_and_q_count_only_as_doors_run_and_are_not_echoed) {
    for (const char* line : {"Executed Door G", "Executed Door Q"}) {
        SCOPED_TRACE(line);
        call_stats fresh;
        const line_changes changes = changes_of(count_line(fresh, line));
        EXPECT_EQ(nonzero_counters(fresh), "doors_run=1");
        // `counted_door` says that doors_run moved, `door_line` that there is a letter to echo. G
        // and Q give the first without the second; the door rows of the status screen have no
        // label for them either.
        EXPECT_FALSE(changes.door_line);
        EXPECT_TRUE(changes.counted_door);
    }
}

TEST_F(classifier, phrases_are_not_delimited) {
    struct delimit_case {
        const char* line;
        const char* counted;
    };
    // Phrases are found as plain substrings, with no look at what stands on either side. `using
    // Node 12` holds `using Node 1` and counts for node 1, and `Kingdom` gives door K by its first
    // letter. Inside a phrase each character must match: `at 31200 baud` has a 3 where `at 1200
    // baud` has its 1. The door letter must follow `Executed Door` after exactly one blank.
    const delimit_case cases[] = {
        {"JOHN using Node 12", "node_calls[1]=1"},
        {"Executed Door Kingdom", "doors_run=1 door_runs[K]=1"},
        {"Connected at 14400 baudot", "speed_calls[14400]=1"},
        {"ReUploaded twice", "uploads=1"},
        {"at 12000 bpsXX", "speed_calls[12000]=1"},
        {"at 1200 baud", "speed_calls[1200]=1"},  // not 12000 nor 300
        {"Executed DoorA", "doors_run=1"},
        {"Executed Door  A", "doors_run=1"},
        {"at 31200 baud", ""},   // ends in 1200 but says 31200
        {"at 01200 baud", ""},
        {"at  1200 baud", ""},
        {"using Node 9", ""},
        {"using Node 0", ""},
    };
    for (const delimit_case& c : cases) {
        SCOPED_TRACE(c.line);
        call_stats fresh;
        count_line(fresh, c.line);
        EXPECT_EQ(nonzero_counters(fresh), c.counted);
    }
}

TEST_F(classifier, case_lookalikes_do_not_match) {
    struct lookalike_case {
        const char* line;
        const char* counted;
    };
    // The first two cases are there for contrast: `DOOR` and `door` are found where a phrase is
    // spelled that way, and neither adds a door run. The others differ from a phrase in case or,
    // in `CALLER 12`, lack the `#`, and must count nothing.
    const lookalike_case cases[] = {
        {"Opened DOOR JetMail", "jetmail_runs=1"},
        {"Improper return from door", "bad_returns=1"},
        {"caller #12 JOHN", ""},
        {"Caller #12 JOHN", ""},
        {"CALLER 12", ""},
        {"executed door A", ""},
        {"EXECUTED DOOR A", ""},
        {"Executed door A", ""},
        {"downloaded FILE.ZIP", ""},
        {"DOWNLOADED FILE.ZIP", ""},
        {"Connected AT 2400 BAUD", ""},
        {"Connected at 2400 Baud", ""},
        {"Connected at 2400 BPS", ""},
        {"Using Node 3", ""},
        {"using node 3", ""},
        {"MSG ENTERED", ""},
        {"local log on", ""},
        {"JOHN Called At 10:00:00 on 01-01-93", ""},
        {"new user added", ""},
        {"Requested chat", ""},
        {"lakota used", ""},
        {"began sfmail", ""},
    };
    for (const lookalike_case& c : cases) {
        SCOPED_TRACE(c.line);
        call_stats fresh;
        count_line(fresh, c.line);
        EXPECT_EQ(nonzero_counters(fresh), c.counted);
        // The counters would not show a wrong capture of a call line, since such a line moves none
        // of them even when it matches. The captured texts are therefore checked on their own.
        EXPECT_TRUE(fresh.last_date.empty());
        EXPECT_TRUE(fresh.caller_number.empty());
    }
}

TEST_F(classifier, a_line_without_phrases_changes_nothing) {
    for (const char* line : {"", "Listed files in area 5", "Logged off at 18:02", "#12 #13 called"}) {
        SCOPED_TRACE(line);
        scan(line);
        // The comparison goes beyond the counters, as a line can also change the record by its
        // captured texts or by being the first transfer line. None of these lines begins with Z or
        // E, and `#12 #13 called` holds pieces of phrases but no whole one.
        EXPECT_EQ(testing::all_fields(stats), testing::all_fields(call_stats{}));
    }
}

TEST_F(classifier, the_speed_class_follows_the_last_setting_phrase_tested) {
    struct class_case {
        // Fed in turn to one record, because the class outlives the line that set it. The empty
        // list checks the starting value.
        std::vector<const char*> lines;
        speed_class expected;
    };
    // Each setting phrase found overwrites the class, so the one tested last wins. In `at 9600 bps
    // and at 2400 baud` the baud phrase sets s2400 and the later bps phrase replaces it with
    // s9600. Among the baud phrases 14400 comes after 1200, so naming 1200 last in the line does
    // not help it. The speeds in the second case have counters but no class.
    const class_case cases[] = {
        {{}, speed_class::none},
        {{"at 300 baud", "at 4800 bps", "at 12000 baud", "at 16800 bps", "at 19200 baud", "at 38400 bps"},
         speed_class::none},
        {{"at 1200 baud"}, speed_class::s1200},
        {{"at 2400 bps"}, speed_class::s2400},
        {{"at 9600 baud"}, speed_class::s9600},
        {{"at 14400 bps"}, speed_class::s14400},
        {{"at 2400 baud and at 9600 bps"}, speed_class::s9600},
        // Table order, not line order: the bps phrases are tested after the baud ones.
        {{"at 9600 bps and at 2400 baud"}, speed_class::s9600},
        {{"at 9600 baud and at 2400 bps"}, speed_class::s2400},
        {{"at 14400 baud and at 1200 baud"}, speed_class::s14400},
        // A connect at another speed leaves the class; nothing brings back none.
        {{"at 1200 baud", "at 4800 baud"}, speed_class::s1200},
        {{"at 9600 bps", "at 38400 bps", "Downloaded X"}, speed_class::s9600},
        {{"at 14400 baud", "at 2400 baud"}, speed_class::s2400},
    };
    for (const class_case& c : cases) {
        call_stats fresh;
        std::string trace;
        for (const char* line : c.lines) {
            count_line(fresh, line);
            trace += std::string(line) + " | ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(fresh.speed_class, c.expected);
    }
}

TEST_F(classifier, the_caller_number_follows_the_first_hash_of_the_line) {
    struct number_case {
        const char* line;
        const char* number;
    };
    // `CALLER #` decides whether a number is taken, but the text is read from the first `#`
    // anywhere in the line: `#5 CALLER #123` gives `5 CALLER`, not 123. At most eight characters
    // are kept, fewer where the line ends. The last case surrounds the search with the codes 34
    // and 36, the neighbours of 35 for `#`, which a search over several bytes at once could
    // mistake for it.
    const number_case cases[] = {
        {"CALLER #1234 JOHN SMITH", "1234 JOH"},
        {"CALLER #12", "12"},
        {"CALLER #", ""},
        {"#5 CALLER #123", "5 CALLER"},
        {"x#ab CALLER #9", "ab CALLE"},
        {"CALLER #12345678901", "12345678"},
        {"CALLER ##7", "#7"},
        // The first "#" in the second word, in a later one, and in the bytes after the last
        // whole word; bytes next to "#" in value before it.
        {"Caller: CALLER #99", "99"},
        {"Logged off 12 times, CALLER #8 of today", "8 of tod"},
        {"Read 3 messages, CALLER #42", "42"},
        {"\"$\"$\"\"$\"CALLER #3", "3"},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.line);
        call_stats fresh;
        count_line(fresh, c.line);
        EXPECT_EQ(fresh.counts[counter::callers], 1);
        EXPECT_EQ(fresh.caller_number.view(), c.number);
    }
}

TEST_F(classifier, the_call_time_and_date_stand_at_fixed_distances_from_the_first_called_at) {
    struct call_case {
        const char* line;
        const char* time;
        const char* date;
    };
    // The time is the eight characters right after `called at `, and the date starts 12 characters
    // after the time does, past the time and the four of ` on `. Neither is checked for its form.
    // In the last case the time is therefore ` called `, the four characters `at 1` are skipped,
    // and the date becomes `2:00:00`. Where the line ends early, the fields are short or empty.
    const call_case cases[] = {
        {"JOHN called at 12:34:56 on 03-15-93", "12:34:56", "03-15-93"},
        {" called at 12:34:56 on 03-15-1993", "12:34:56", "03-15-19"},
        {"JOHN called at 12:34", "12:34", ""},
        {"JOHN called at 12:34:56", "12:34:56", ""},
        {"JOHN called at 12:34:56 on ", "12:34:56", ""},
        {"JOHN called at 12:34:56 on 0", "12:34:56", "0"},
        {"JOHN called at 12:34:56 on 03-1", "12:34:56", "03-1"},
        {"JOHN called at ", "", ""},
        {"A called at 01:00:00 on 01-01-93 B called at 02:00:00 on 02-02-93", "01:00:00", "01-01-93"},
        {"JOHN called at  called at 12:00:00", " called ", "2:00:00"},
    };
    for (const call_case& c : cases) {
        SCOPED_TRACE(c.line);
        call_stats fresh;
        count_line(fresh, c.line);
        EXPECT_EQ(fresh.last_time.view(), c.time);
        EXPECT_EQ(fresh.last_date.view(), c.date);
        EXPECT_EQ(fresh.first_time.view(), c.time);
        EXPECT_EQ(fresh.first_date.view(), c.date);
        // Even `JOHN called at `, with neither time nor date, counts as the first call.
        EXPECT_TRUE(fresh.have_first_call);
        // A call line moves no counter; callers are counted by the `CALLER #` phrase.
        EXPECT_EQ(nonzero_counters(fresh), "");
    }
}

TEST_F(classifier, the_first_call_is_kept_and_the_latest_shown) {
    scan("A called at 01:00:00 on 01-01-93");
    scan("B called at 02:00:00 on 02-02-93");
    EXPECT_EQ(stats.first_time.view(), "01:00:00");
    EXPECT_EQ(stats.first_date.view(), "01-01-93");
    EXPECT_EQ(stats.last_time.view(), "02:00:00");
    EXPECT_EQ(stats.last_date.view(), "02-02-93");
    // A call line cut short: the record holds the empty date.
    scan("C called at 03:00:00");
    EXPECT_EQ(stats.last_date.view(), "");
    EXPECT_EQ(stats.first_date.view(), "01-01-93");
}

TEST_F(classifier, a_first_call_without_date_leaves_the_first_date_empty_for_good) {
    scan("A called at 01:00:00");
    scan("B called at 02:00:00 on 02-02-93");
    // That a first call was seen decides this, not whether the first date is empty. Filling in an
    // empty date later would pair the date of B with the time of A.
    EXPECT_EQ(stats.first_date.view(), "");
    EXPECT_EQ(stats.first_time.view(), "01:00:00");
    EXPECT_EQ(stats.last_date.view(), "02-02-93");
}

TEST_F(classifier, executed_door_without_letter_is_counted_not_echoed) {
    // The line ends with the phrase, so there is no character to take as a letter, and none may be
    // read past the end.
    EXPECT_FALSE(changes_of(scan("Executed Door")).door_line);
    EXPECT_EQ(nonzero_counters(stats), "doors_run=1");
}

TEST_F(classifier, counters_wrap_like_32_bit_numbers) {
    stats.counts[counter::downloads] = INT_MAX;
    scan("Downloaded X");
    // Adding 1 to INT_MAX as a signed int is undefined in C++, so the counter has to be added in a
    // way that wraps.
    EXPECT_EQ(stats.counts[counter::downloads], INT_MIN);
}

// The day span follows the dates: worked out again when the date changes.
TEST_F(classifier, the_day_span_follows_the_first_and_the_latest_date) {
    scan("A called at 01:00:00 on 03-10-93");
    EXPECT_EQ(stats.day_span, 0);
    scan("B called at 01:00:00 on 03-15-93");
    EXPECT_EQ(stats.day_span, 5);
    scan("C called at 01:00:00 on 03-15-93");
    EXPECT_EQ(stats.day_span, 5);
    // The date steps back before the first one. The first date stays 03-10-93, and days_between
    // counts the same in either order, so the span becomes 1 and not a negative number.
    scan("D called at 01:00:00 on 03-09-93");
    EXPECT_EQ(stats.day_span, days_between("03-10-93", "03-09-93"));
}

// The rate line's figures change with the first transfer line and with a sample that
// moves an average or a largest rate; a sample that moves neither changes nothing shown.
TEST_F(classifier, transfer_lines_report_when_the_rate_line_changes) {
    const struct {
        const char* line;
        bool changes;
    } lines[] = {
        {"Listed files", false},
        {"z no rate yet", true},   // the first transfer line
        {"Z bps: 900", false},     // no class yet
        {"Connected at 9600 baud", false},
        {"e x bps: 900", true},    // 900/900
        {"E x bps: 900", false},   // 900/900 again
        {"Z x bps:1000", true},    // 933/1000
        {"Z x bps: 100", false},   // outside the window
        {"Executed Door A", false},
    };
    // All the lines go into one record in this order, so each expectation rests on the lines
    // before it. The second line already used up the change for the first transfer line, which is
    // why `Executed Door A` at the end, beginning with E but giving no rate, changes nothing.
    for (const auto& l : lines) EXPECT_EQ(changes_of(scan(l.line)).rate_line, l.changes) << l.line;
    // The samples taken are 900, 900 and 1000: the largest is 1000, there are 3, their sum is
    // 2800, and 2800 / 3 is cut to 933. The first `bps: 900` came before any speed class and the
    // 100 was refused, so neither is in the sum.
    EXPECT_EQ(stats.rate_9600, (rate_class{1000, 3, 2800, 933}));
    // A line shorter than any phrase still has its rate read.
    scan("at 1200 baud");
    // The new class starts its own figures, so one sample is at once largest, sum and average.
    // Here 50 is taken although 100 was refused for 9600, so the window is not one fixed range.
    EXPECT_TRUE(changes_of(scan("Zbps:50")).rate_line);
    EXPECT_EQ(stats.rate_1200, (rate_class{50, 1, 50, 50}));
}

}  // namespace
}  // namespace talvor
