// The classifier: what each phrase counts and paints, lines with several phrases, the
// captured caller number, date and time, the speed class and the door-line echo.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "analysis/scan_line.h"
#include "screen_text.h"
#include "stats_fields.h"

namespace talvor {
namespace {

using testing::cells_text;
using testing::differing_cells;
using testing::nonzero_counters;

// Runs scan_line on single log lines and checks what it leaves in the statistics record, on the
// painted screen and in the current window. Several tests build a fresh console and record for
// each table row, so counts start at 0 and one row cannot affect the next. Others use con and
// stats, which the framework builds anew for each test, to see what one line leaves behind for a
// later one. blank is never scanned into and serves as the screen to compare with. cell() reads
// con only, so tests with their own console call cells_text directly.
struct classifier : ::testing::Test {
    console con;
    console blank;  // the screen before anything is painted
    call_stats stats;

    void scan(const std::string& line) { scan_line(con, stats, line); }
    std::string cell(int left, int row, int width = 6) const { return cells_text(con.model, left, row, width); }
    std::string door_row() const { return cell(1, 17, 39); }
};

// Each phrase alone: its counter becomes 1, and "1" is painted at the left of its cell
// and nowhere else.
struct phrase_case {
    const char* phrase;
    // Must be spelled as counters() spells it, brackets included, because it is compared with the
    // text from nonzero_counters().
    const char* counter;
    int left;
    int row;
};

// Each speed stands here twice, as baud and as bps, with the same counter and cell. The caller
// number, the call time and the door letters have tests of their own, since they paint more than
// one count cell and so would fail the single-cell check made on these rows.
const phrase_case phrase_cases[] = {
    {"LOCAL LOG ON", "local_logons", 10, 5},
    {"at 300 baud", "speed_calls[300]", 10, 6},       {"at 1200 baud", "speed_calls[1200]", 25, 6},
    {"at 2400 baud", "speed_calls[2400]", 40, 6},     {"at 4800 baud", "speed_calls[4800]", 55, 6},
    {"at 9600 baud", "speed_calls[9600]", 70, 6},     {"at 12000 baud", "speed_calls[12000]", 10, 7},
    {"at 14400 baud", "speed_calls[14400]", 25, 7},   {"at 16800 baud", "speed_calls[16800]", 40, 7},
    {"at 19200 baud", "speed_calls[19200]", 55, 7},   {"at 38400 baud", "speed_calls[38400]", 70, 7},
    {"at 300 bps", "speed_calls[300]", 10, 6},        {"at 1200 bps", "speed_calls[1200]", 25, 6},
    {"at 2400 bps", "speed_calls[2400]", 40, 6},      {"at 4800 bps", "speed_calls[4800]", 55, 6},
    {"at 9600 bps", "speed_calls[9600]", 70, 6},      {"at 12000 bps", "speed_calls[12000]", 10, 7},
    {"at 14400 bps", "speed_calls[14400]", 25, 7},    {"at 16800 bps", "speed_calls[16800]", 40, 7},
    {"at 19200 bps", "speed_calls[19200]", 55, 7},    {"at 38400 bps", "speed_calls[38400]", 70, 7},
    {"using Node 1", "node_calls[1]", 25, 4},         {"using Node 2", "node_calls[2]", 40, 4},
    {"using Node 3", "node_calls[3]", 55, 4},         {"using Node 4", "node_calls[4]", 70, 4},
    {"using Node 5", "node_calls[5]", 25, 5},         {"using Node 6", "node_calls[6]", 40, 5},
    {"using Node 7", "node_calls[7]", 55, 5},         {"using Node 8", "node_calls[8]", 70, 5},
    {"Message deleted", "deleted_msgs", 35, 10},      {"External file transfer", "ext_xfers", 15, 11},
    {"Downloaded", "downloads", 15, 10},              {"Error Correction Connection", "error_corr", 55, 12},
    {"ANSI Color Graphics Selected", "used_ansi", 55, 10}, {"Incorrect password", "invalid_pw", 75, 9},
    {"Executed Door", "doors_run", 54, 17},           {"msg entered", "messages_left", 35, 9},
    {"Bulletin No.", "bulletins_read", 55, 9},        {"Uploaded", "uploads", 15, 9},
    {"Improper return from door", "bad_returns", 74, 17}, {"Requested CHAT", "sysop_pages", 35, 12},
    {"NEW USER ADDED", "new_callers", 15, 12},        {"Comment left for Sysop", "comments", 35, 11},
    {"Changed phone number", "phone_changes", 75, 11}, {"Changed password", "changed_pw", 75, 10},
    {"Entered node chat", "node_chats", 55, 11},      {"No activity log off", "sleep_timeouts", 75, 12},
    {"LAKOTA used", "lakota_runs", 50, 18},           {"began SFMail", "sfmail_runs", 61, 18},
    {"Opened DOOR JetMail", "jetmail_runs", 74, 18},
};

// The trailing " yy" matters for "Executed Door": the scanned text becomes "Executed Door yy", and
// a lower-case y names no door, so just doors_run rises and no echo is painted.
TEST_F(classifier, each_phrase_counts_once_and_paints_its_cell) {
    for (const phrase_case& c : phrase_cases) {
        SCOPED_TRACE(c.phrase);
        console fresh_con;
        call_stats fresh;
        // Framed by text that matches nothing, so that the phrase is found anywhere.
        scan_line(fresh_con, fresh, std::string("xx ") + c.phrase + " yy");
        // Comparing the whole text of changed counters also catches a second counter that rises by
        // mistake, which a look at the expected counter alone would miss.
        EXPECT_EQ(nonzero_counters(fresh), std::string(c.counter) + "=1");
        EXPECT_EQ(cells_text(fresh_con.model, c.left, c.row, 6), "1     ");
        // One cell may differ from the blank screen: the "1" itself. The five blanks after it look
        // the same as unpainted cells, so they do not show up here.
        EXPECT_EQ(differing_cells(fresh_con.model, blank.model),
                  "(" + std::to_string(c.left) + "," + std::to_string(c.row) + ") ");
        EXPECT_FALSE(fresh.door_line_pending);
    }
}

TEST_F(classifier, each_door_letter_counts_the_door_and_the_letter_and_echoes_the_line) {
    // Left columns of the eight letter groups. The 24 letters run down three rows before moving
    // right: K has index 9, so 9 / 3 picks column 34 and 9 % 3 picks row 19. A change in the order
    // of door_letters moves the cells expected here.
    const int columns[] = {4, 14, 24, 34, 44, 54, 64, 74};
    for (std::size_t k = 0; k < door_letters.size(); ++k) {
        const std::string line = std::string("Executed Door ") + door_letters[k] + " (18:02)";
        SCOPED_TRACE(line);
        console fresh_con;
        call_stats fresh;
        scan_line(fresh_con, fresh, line);
        // doors_run comes first because counters() lists the single counters before the door
        // letters, whatever order the scan raised them in.
        EXPECT_EQ(nonzero_counters(fresh), std::string("doors_run=1 door_runs[") + door_letters[k] + "]=1");
        const int left = columns[k / 3];
        const int row = 19 + static_cast<int>(k % 3);
        EXPECT_EQ(cells_text(fresh_con.model, left, row, 6), "1     ");
        EXPECT_EQ(cells_text(fresh_con.model, 54, 17, 6), "1     ");
        EXPECT_EQ(cells_text(fresh_con.model, 1, 17, 39), line + std::string(39 - line.size(), ' '));
        // The pending mark must be down again once the line has been handled; otherwise it would
        // carry over into the next line scanned with the same record.
        EXPECT_FALSE(fresh.door_line_pending);
        // The echo is the last thing written: its window stays current.
        EXPECT_EQ(fresh_con.model.window, (text_window{1, 17, 39, 17}));
    }
}

// Seven phrases in one line show that a match does not end the search. The expected counter text
// follows the order of counters(), not the order of the phrases in the line.
TEST_F(classifier, a_line_with_several_phrases_acts_on_each_in_table_order) {
    const std::string line =
        "CALLER #77 called at 10:11:12 on 01-02-93 at 2400 baud using Node 3 Downloaded Executed Door K";
    scan(line);
    EXPECT_EQ(nonzero_counters(stats),
              "callers=1 downloads=1 doors_run=1 speed_calls[2400]=1 node_calls[3]=1 door_runs[K]=1");
    // Eight characters are taken after the hash, digits or not, so the short number 77 brings the
    // start of the next word along.
    EXPECT_EQ(stats.caller_number.view(), "77 calle");
    EXPECT_EQ(stats.last_time.view(), "10:11:12");
    EXPECT_EQ(stats.last_date.view(), "01-02-93");
    EXPECT_EQ(stats.speed_class, speed_class::s2400);
    EXPECT_EQ(cell(37, 2, 14), "77 calle      ");
    EXPECT_EQ(cell(57, 2, 9), "01-02-93 ");
    EXPECT_EQ(cell(72, 2, 9), "10:11:12 ");
    EXPECT_EQ(cell(10, 4), "1     ");
    EXPECT_EQ(cell(40, 6), "1     ");
    EXPECT_EQ(cell(55, 4), "1     ");
    EXPECT_EQ(cell(15, 10), "1     ");
    EXPECT_EQ(cell(54, 17), "1     ");
    EXPECT_EQ(cell(34, 19), "1     ");
    // A line longer than the 39-column row: what follows the last full row remains.
    const std::size_t tail = line.size() % 39;
    EXPECT_EQ(door_row(), line.substr(line.size() - tail) + std::string(39 - tail, ' '));
}

// A phrase is looked for once in a line, and finding it is a yes or no; how often it occurs does
// not matter.
TEST_F(classifier, the_same_phrase_twice_in_a_line_counts_once) {
    scan("Downloaded A.ZIP, Downloaded B.ZIP");
    EXPECT_EQ(nonzero_counters(stats), "downloads=1");
}

// Two separate phrases lead to one counter here, so a single line can raise it by 2. The cell
// shows the count after the second step.
TEST_F(classifier, the_baud_and_bps_phrase_of_one_speed_share_counter_and_cell) {
    scan("at 2400 baud, at 2400 bps");
    EXPECT_EQ(nonzero_counters(stats), "speed_calls[2400]=2");
    EXPECT_EQ(cell(40, 6), "2     ");
}

// G and Q are missing from door_letters, so the general phrase matches but no letter phrase does,
// and it is a letter match that brings the echo.
TEST_F(classifier, doors_g_and_q_count_only_as_doors_run_and_are_not_echoed) {
    for (const char* line : {"Executed Door G", "Executed Door Q"}) {
        SCOPED_TRACE(line);
        console fresh_con;
        call_stats fresh;
        scan_line(fresh_con, fresh, line);
        EXPECT_EQ(nonzero_counters(fresh), "doors_run=1");
        EXPECT_EQ(cells_text(fresh_con.model, 1, 17, 39), std::string(39, ' '));
        EXPECT_FALSE(fresh.door_line_pending);
    }
}

// Matching is plain substring search with no check of what stands before or after. Node 12
// therefore counts as node 1 and Kingdom as door K. The blanks inside a phrase are part of it,
// though: "at 31200 baud" has no "at " directly before 1200, and a door letter needs exactly one
// blank before it.
TEST_F(classifier, phrases_are_not_delimited) {
    struct delimit_case {
        const char* line;
        const char* counted;
    };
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
        console fresh_con;
        scan_line(fresh_con, fresh, c.line);
        EXPECT_EQ(nonzero_counters(fresh), c.counted);
    }
}

// The first two rows do match and show that mixed case inside a phrase is required as written. The
// others differ from a real phrase in case, or lack the hash, and must count nothing.
TEST_F(classifier, case_lookalikes_do_not_match) {
    struct lookalike_case {
        const char* line;
        const char* counted;
    };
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
        console fresh_con;
        scan_line(fresh_con, fresh, c.line);
        EXPECT_EQ(nonzero_counters(fresh), c.counted);
        // The counters would not reveal a match on the "Called At" row, since a call time raises
        // none of them; the empty date does. The caller number covers the hash rows in the same
        // way.
        EXPECT_TRUE(fresh.last_date.empty());
        EXPECT_TRUE(fresh.caller_number.empty());
    }
}

// All four lines go through the same console and record, which works because none may change
// anything. The last one has hashes and the word "called" but neither full phrase.
TEST_F(classifier, a_line_without_phrases_changes_nothing) {
    for (const char* line : {"", "Listed files in area 5", "Logged off at 18:02", "#12 #13 called"}) {
        SCOPED_TRACE(line);
        scan(line);
        EXPECT_EQ(differing_cells(con.model, blank.model), "");
        EXPECT_EQ(testing::all_fields(stats), testing::all_fields(call_stats{}));
        // Selecting a window without writing to it would leave all the cells equal, so the window
        // is compared as well.
        EXPECT_EQ(con.model.window, blank.model.window);
    }
}

// Only 1200, 2400, 9600 and 14400 set the class; the other speeds are counted and leave it alone.
// Within a line the phrase tested last wins: 14400 baud beats 1200 baud even when it stands first.
// Across lines the later line wins, so 14400 followed by 2400 ends as s2400.
TEST_F(classifier, the_speed_class_follows_the_last_setting_phrase_tested) {
    struct class_case {
        // Scanned in turn into one record, so that a later line meets the class left by an earlier
        // one. An empty list checks the starting value.
        std::vector<const char*> lines;
        speed_class expected;
    };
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
        console fresh_con;
        std::string trace;
        for (const char* line : c.lines) {
            scan_line(fresh_con, fresh, line);
            trace += std::string(line) + " | ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(fresh.speed_class, c.expected);
    }
}

// The phrase only decides that the line names a caller. The number is then cut after the first
// hash anywhere in the line, up to eight characters or the line's end: "#5 CALLER #123" gives "5
// CALLER". With nothing after the hash the number is empty, yet the caller still counts.
TEST_F(classifier, the_caller_number_follows_the_first_hash_of_the_line) {
    struct number_case {
        const char* line;
        const char* number;
    };
    const number_case cases[] = {
        {"CALLER #1234 JOHN SMITH", "1234 JOH"},
        {"CALLER #12", "12"},
        {"CALLER #", ""},
        {"#5 CALLER #123", "5 CALLER"},
        {"x#ab CALLER #9", "ab CALLE"},
        {"CALLER #12345678901", "12345678"},
        {"CALLER ##7", "#7"},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.line);
        call_stats fresh;
        console fresh_con;
        scan_line(fresh_con, fresh, c.line);
        EXPECT_EQ(fresh.counts[counter::callers], 1);
        EXPECT_EQ(fresh.caller_number.view(), c.number);
        const std::string shown(c.number);
        EXPECT_EQ(cells_text(fresh_con.model, 37, 2, 14), shown + std::string(14 - shown.size(), ' '));
        EXPECT_EQ(cells_text(fresh_con.model, 10, 4, 6), "1     ");
    }
}

// The number is painted over the old one without clearing the cell: "9" replaces the first
// character of "12345678" and the rest stays visible. The record holds just "9", so screen and
// record differ from here on.
TEST_F(classifier, a_shorter_caller_number_leaves_the_tail_of_the_older_one) {
    scan("CALLER #12345678 X");
    scan("CALLER #9");
    EXPECT_EQ(stats.caller_number.view(), "9");
    EXPECT_EQ(cell(37, 2, 14), "92345678      ");
    EXPECT_EQ(cell(10, 4), "2     ");
}

// The time is the eight characters after the phrase, and the date starts 12 characters after it,
// past the time and " on ". Nothing checks the content: in the last row the time becomes " called
// ", "at 1" is skipped and "2:00:00" is taken as the date. A line that ends early gives shorter or
// empty texts.
TEST_F(classifier, the_call_time_and_date_stand_at_fixed_distances_from_the_first_called_at) {
    struct call_case {
        const char* line;
        const char* time;
        const char* date;
    };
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
        console fresh_con;
        scan_line(fresh_con, fresh, c.line);
        EXPECT_EQ(fresh.last_time.view(), c.time);
        EXPECT_EQ(fresh.last_date.view(), c.date);
        EXPECT_EQ(fresh.first_time.view(), c.time);
        EXPECT_EQ(fresh.first_date.view(), c.date);
        // Set even when time and date are both empty, so the match itself marks the first call,
        // not the text that was found.
        EXPECT_TRUE(fresh.have_first_call);
        EXPECT_EQ(nonzero_counters(fresh), "");
        const std::string date(c.date), time(c.time);
        EXPECT_EQ(cells_text(fresh_con.model, 57, 2, 9), date + std::string(9 - date.size(), ' '));
        EXPECT_EQ(cells_text(fresh_con.model, 72, 2, 9), time + std::string(9 - time.size(), ' '));
    }
}

// Each call line overwrites the last_ fields, while the first_ fields are filled by the first call
// line alone.
TEST_F(classifier, the_first_call_is_kept_and_the_latest_shown) {
    scan("A called at 01:00:00 on 01-01-93");
    scan("B called at 02:00:00 on 02-02-93");
    EXPECT_EQ(stats.first_time.view(), "01:00:00");
    EXPECT_EQ(stats.first_date.view(), "01-01-93");
    EXPECT_EQ(stats.last_time.view(), "02:00:00");
    EXPECT_EQ(stats.last_date.view(), "02-02-93");
    // A call line cut short: the record holds the empty date, the screen keeps the old one.
    scan("C called at 03:00:00");
    EXPECT_EQ(stats.last_date.view(), "");
    EXPECT_EQ(cell(57, 2, 9), "02-02-93 ");
    EXPECT_EQ(cell(72, 2, 9), "03:00:00 ");
    EXPECT_EQ(stats.first_date.view(), "01-01-93");
}

// An empty first date is not taken as a sign that the first call is still to come, so the second
// line's complete date does not fill the gap.
TEST_F(classifier, a_first_call_without_date_leaves_the_first_date_empty_for_good) {
    scan("A called at 01:00:00");
    scan("B called at 02:00:00 on 02-02-93");
    EXPECT_EQ(stats.first_date.view(), "");
    EXPECT_EQ(stats.first_time.view(), "01:00:00");
    EXPECT_EQ(stats.last_date.view(), "02-02-93");
}

// A cell is a window six columns wide and one row high. Writing the sixth character moves on to a
// new row, which scrolls the window blank, so five characters are the most that stay visible.
// INT_MAX becomes "-2147483648": "-21474" scrolls away and "83648" remains.
TEST_F(classifier, counts_of_six_characters_or_more_wrap_inside_their_cell) {
    struct wide_case {
        // The count before the scan; the scan adds 1 before painting, so 9998 is shown as 9999.
        std::int32_t before;
        const char* shown;
    };
    const wide_case cases[] = {
        {9998, "9999  "},
        {9999, "10000 "},
        {99998, "99999 "},
        {99999, "      "},       // 100000 fills the cell, which scrolls blank
        {1234566, "7     "},     // 1234567: the seventh character after the blanking
        {-10001, "      "},      // -10000, six characters
        {INT_MAX, "83648 "},     // wraps to -2147483648: 11 characters, the last 5 remain
    };
    for (const wide_case& c : cases) {
        SCOPED_TRACE(c.before);
        call_stats fresh;
        console fresh_con;
        fresh.counts[counter::downloads] = c.before;
        scan_line(fresh_con, fresh, "Downloaded X");
        EXPECT_EQ(cells_text(fresh_con.model, 15, 10, 6), c.shown);
        EXPECT_EQ(cells_text(fresh_con.model, 21, 10, 1), " ");  // nothing beyond the cell
    }
    // Only the display loses characters. The stored count is checked apart from it and passes from
    // INT_MAX to INT_MIN.
    stats.counts[counter::downloads] = INT_MAX;
    scan("Downloaded X");
    EXPECT_EQ(stats.counts[counter::downloads], INT_MIN);
}

// The echo row behaves like a count cell, but with 39 columns. Exactly 39 characters scroll it
// blank, 45 leave the last six, and 78 scroll it twice and leave nothing.
TEST_F(classifier, the_door_echo_follows_the_wrapping_rule_of_its_row) {
    const std::string door = "Executed Door A";
    struct echo_case {
        std::string line;
        std::string row;
    };
    const std::string l39 = door + std::string(24, '.');
    const std::string l45 = door + std::string(24, '.') + "ABCDEF";
    const std::string l78 = door + std::string(63, '-');
    const echo_case cases[] = {
        {door, door + std::string(24, ' ')},
        {l39, std::string(39, ' ')},
        {l45, "ABCDEF" + std::string(33, ' ')},
        {l78, std::string(39, ' ')},
    };
    for (const echo_case& c : cases) {
        SCOPED_TRACE(c.line);
        call_stats fresh;
        console fresh_con;
        scan_line(fresh_con, fresh, c.line);
        EXPECT_EQ(cells_text(fresh_con.model, 1, 17, 39), c.row);
        // Column 40 lies just right of the echo window and must stay untouched when a long line
        // wraps.
        EXPECT_EQ(cells_text(fresh_con.model, 40, 17, 1), " ");
    }
}

// The echo overwrites from the left without clearing: the 15 characters of the second line replace
// the first 15, and " by A LONG NAME" survives from the line before.
TEST_F(classifier, a_shorter_door_line_leaves_the_older_text_to_its_right) {
    scan("Executed Door B by A LONG NAME");
    scan("Executed Door K");
    EXPECT_EQ(door_row(), "Executed Door K by A LONG NAME" + std::string(9, ' '));
    EXPECT_EQ(stats.counts[counter::doors_run], 2);
}

// The general phrase matches at the very end of the line; with no letter to follow, nothing is
// echoed.
TEST_F(classifier, executed_door_without_letter_is_counted_not_echoed) {
    scan("Executed Door");
    EXPECT_EQ(nonzero_counters(stats), "doors_run=1");
    EXPECT_EQ(door_row(), std::string(39, ' '));
}

}  // namespace
}  // namespace talvor
