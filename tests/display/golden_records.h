// The statistics records whose display files are stored under golden/: the golden test
// writes them and compares, tools/make_golden writes the stored files from them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "record/call_stats.h"

namespace talvor::testing {

// Builds fixed call_stats records by hand and lists them in golden_cases with the stem of their
// stored files. Each builder starts from a default record, writes only the fields its case needs
// through the small helpers, and returns the record by value. Nothing is computed from anything
// else: totals, day span and door sentence are typed in, so a changed count may need its partners
// changed too. door_index turns a letter into the position that door_counter takes.
inline int door_index(char letter) {
    // The bound is written out, so it has to follow the length of door_letters: a letter at
    // position 24 or later would come back as -1.
    for (int k = 0; k < 24; ++k)
        if (door_letters[k] == letter) return k;
    // The builders pass the result straight on to door_counter without a check, so they may only
    // name letters that door_letters holds.
    return -1;
}

// Leaves samples alone; a test that needs a sample count sets it itself.
inline void set_rates(rate_class& r, std::uint32_t average, std::uint32_t max) {
    r.average = average;
    r.max = max;
}

// Sets the text only: top_door and top_door_runs keep their defaults.
inline void set_sentence(call_stats& s, const char* text) { s.top_door_sentence.assign(text); }

// The made-up counts of the rendered sample: 01-02-93 to 03-03-93, 60 days.
// Counters that follow one another from `first` (speeds, nodes or doors) set at once.
inline void set_run(call_stats& s, counter first, std::initializer_list<std::int32_t> values) {
    // k is the distance from `first`: in the sample's speeds 388 comes third, so it goes to
    // first_speed plus 2. The length is not checked here, and a list longer than its run would
    // reach past it.
    std::size_t k = 0;
    for (std::int32_t v : values) s.counts[counter_plus(first, k++)] = v;
}

inline call_stats sample_stats() {
    call_stats s;
    s.first_date.assign("01-02-93");
    s.first_time.assign("00:04:51");
    s.last_date.assign("03-03-93");
    s.last_time.assign("23:41:09");
    s.counts[counter::callers] = 1482;
    // The nodes make 612 + 455 + 301 + 98 = 1466; with the 16 local logons that is the 1482
    // callers.
    set_run(s, counter::first_node, {612, 455, 301, 98, 0, 0, 0, 0});
    s.counts[counter::local_logons] = 16;
    // The ten speeds also add up to the 1482 callers.
    set_run(s, counter::first_speed, {3, 41, 388, 12, 207, 9, 655, 102, 61, 4});
    s.counts[counter::uploads] = 87;
    s.counts[counter::messages_left] = 934;
    s.counts[counter::bulletins_read] = 211;
    s.counts[counter::invalid_pw] = 23;
    s.counts[counter::downloads] = 1120;
    s.counts[counter::deleted_msgs] = 57;
    s.counts[counter::used_ansi] = 1301;
    s.counts[counter::changed_pw] = 6;
    s.counts[counter::ext_xfers] = 14;
    s.counts[counter::comments] = 31;
    s.counts[counter::node_chats] = 44;
    s.counts[counter::phone_changes] = 3;
    s.counts[counter::new_callers] = 72;
    s.counts[counter::sysop_pages] = 18;
    s.counts[counter::error_corr] = 990;
    s.counts[counter::sleep_timeouts] = 27;
    set_rates(s.rate_1200, 112, 118);
    set_rates(s.rate_2400, 231, 240);
    set_rates(s.rate_9600, 1045, 1101);
    set_rates(s.rate_14400, 1580, 1690);
    set_sentence(s, "Most Used Door: Door K, 140 uses!");
    s.counts[counter::doors_run] = 506;
    s.counts[counter::bad_returns] = 2;
    s.counts[counter::lakota_runs] = 40;
    s.counts[counter::sfmail_runs] = 118;
    s.counts[counter::jetmail_runs] = 25;
    // These runs add up to the 506 of doors_run, and K's 140 is the largest, as the sentence above
    // says. Letters not listed stay 0.
    const std::pair<char, int> doors[] = {{'A', 12}, {'D', 5},  {'H', 71}, {'K', 140},
                                          {'N', 7},  {'U', 26}, {'I', 9},  {'L', 18},
                                          {'S', 52}, {'Y', 4},  {'C', 33}, {'P', 3},
                                          {'W', 11}, {'Z', 115}};
    for (auto [letter, runs] : doors) s.counts[door_counter(door_index(letter))] = runs;
    // January 2 to March 3: 29 days to the end of January, 28 in February and 3 in March make 60,
    // the first day not counted.
    s.day_span = 60;
    return s;
}

// An empty log: every count 0, the span made 1, the sentence of no door run.
inline call_stats empty_stats() {
    call_stats s;
    set_sentence(s, "Most Used Door: Door Z, 0 uses!");
    // The averages per day take the span as divisor, so it is 1 here and not 0.
    s.day_span = 1;
    return s;
}

// Calls without a single " called at " line: the four date and time texts stay empty.
inline call_stats no_call_line_stats() {
    call_stats s;
    s.counts[counter::callers] = 2;
    // Position 0 is node 1. Both calls are on that node and at one speed, so the totals still
    // agree with callers.
    s.counts[node_counter(0)] = 2;
    s.counts[speed_counter(2)] = 2;
    s.counts[counter::uploads] = 1;
    s.counts[counter::messages_left] = 4;
    s.counts[counter::downloads] = 5;
    set_rates(s.rate_2400, 230, 236);
    s.counts[counter::doors_run] = 3;
    s.counts[door_counter(door_index('K'))] = 3;
    s.counts[counter::lakota_runs] = 1;
    set_sentence(s, "Most Used Door: Door K, 3 uses!");
    s.day_span = 1;
    return s;
}

// Counts of five and more characters, negative ones among them, over 7 days.
inline call_stats big_counts_stats() {
    call_stats s;
    s.first_date.assign("01-01-94");
    s.first_time.assign("00:00:01");
    s.last_date.assign("01-08-94");
    s.last_time.assign("12:00:00");
    s.counts[counter::callers] = 40000;
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit a 32-bit
    // int, and the minus sign would be applied only after the literal is read.
    set_run(s, counter::first_node, {32767, 10000, 99999, 2147483647, -1, -2147483647 - 1, 0, 123456});
    s.counts[counter::local_logons] = 12345;
    set_run(s, counter::first_speed, {100000, 0, 54321, 0, 1, 0, 99999, 0, 0, 10000});
    s.counts[counter::uploads] = 10000;
    s.counts[counter::downloads] = 123456;
    s.counts[counter::used_ansi] = 32768;
    s.counts[counter::error_corr] = 77777;
    // The totals do not add up in this record: A, K and Z together are already more than
    // doors_run. The values are chosen for their width.
    s.counts[counter::doors_run] = 2147483647;
    s.counts[counter::bad_returns] = -2147483647 - 1;
    s.counts[counter::lakota_runs] = 65536;
    s.counts[counter::jetmail_runs] = 10000;
    s.counts[door_counter(door_index('A'))] = 10000;
    s.counts[door_counter(door_index('K'))] = 99999;
    s.counts[door_counter(door_index('Z'))] = 2147483647;
    set_sentence(s, "Most Used Door: Door Z, 2147483647 uses!");
    s.day_span = 7;
    return s;
}

// Every rate class sampled, one average and maximum beyond the signed 32-bit range.
inline call_stats all_rates_stats() {
    call_stats s;
    s.first_date.assign("12-01-93");
    s.first_time.assign("08:00:00");
    s.last_date.assign("12-31-93");
    s.last_time.assign("22:15:30");
    s.counts[counter::callers] = 310;
    s.counts[node_counter(0)] = 310;
    // 20 + 60 + 100 + 130 = 310, the callers, all of them on node 1.
    set_run(s, counter::first_speed, {0, 20, 60, 0, 100, 0, 130, 0, 0, 0});
    s.counts[counter::uploads] = 12;
    s.counts[counter::downloads] = 95;
    s.counts[counter::error_corr] = 230;
    set_rates(s.rate_1200, 109, 120);
    set_rates(s.rate_2400, 228, 241);
    set_rates(s.rate_9600, 1012, 1150);
    // 2147483648 is one more than a signed 32-bit integer holds and 4294967295 is the unsigned
    // maximum; taken as signed, either would come out negative.
    set_rates(s.rate_14400, 2147483648u, 4294967295u);
    s.counts[counter::doors_run] = 45;
    s.counts[door_counter(door_index('A'))] = 10;
    s.counts[door_counter(door_index('B'))] = 15;
    // 10 + 15 + 20 = 45 gives doors_run, with H the largest.
    s.counts[door_counter(door_index('H'))] = 20;
    set_sentence(s, "Most Used Door: Door H, 20 uses!");
    s.day_span = 30;
    return s;
}

// Holds a function and not a record, so each call makes a fresh one that a test may change without
// touching other tests.
struct golden_case {
    const char* name;  // golden/<name>.BBS and golden/<name>.CLR
    call_stats (*stats)();
};

// A new row needs both stored files, since the golden test asserts that they are not empty. The
// JSON test picks its windows by position, so the order of the rows matters there.
inline const golden_case golden_cases[] = {
    {"sample", sample_stats},
    {"empty", empty_stats},
    {"no_call_line", no_call_line_stats},
    {"big_counts", big_counts_stats},
    {"all_rates", all_rates_stats},
};

}  // namespace talvor::testing
