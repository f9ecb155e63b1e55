// Where every live value of the status screen is painted: one row-high window each.
// Every painter takes its positions from here.
#pragma once

#include <array>

#include "record/call_stats.h"

namespace talvor {

struct screen_cell {
    int left;
    int row;
    int right;
};

// A counter's cell: six columns, room for five characters before the window's edge.
constexpr screen_cell counter_cell(int left, int row) { return {left, row, left + 5}; }

namespace cells {

inline constexpr screen_cell line_number{12, 2, 22};
inline constexpr screen_cell caller_number{37, 2, 50};
inline constexpr screen_cell last_date{57, 2, 65};
inline constexpr screen_cell last_time{72, 2, 80};

inline constexpr screen_cell callers = counter_cell(10, 4);
inline constexpr screen_cell local_logons = counter_cell(10, 5);
inline constexpr std::array<screen_cell, 8> node_calls = {
    counter_cell(25, 4), counter_cell(40, 4), counter_cell(55, 4), counter_cell(70, 4),
    counter_cell(25, 5), counter_cell(40, 5), counter_cell(55, 5), counter_cell(70, 5)};
// In the order of connect_speeds: 300 1200 2400 4800 9600 12000 14400 16800 19200 38400.
inline constexpr std::array<screen_cell, 10> speed_calls = {
    counter_cell(10, 6), counter_cell(25, 6), counter_cell(40, 6), counter_cell(55, 6),
    counter_cell(70, 6), counter_cell(10, 7), counter_cell(25, 7), counter_cell(40, 7),
    counter_cell(55, 7), counter_cell(70, 7)};

inline constexpr screen_cell uploads = counter_cell(15, 9);
inline constexpr screen_cell messages_left = counter_cell(35, 9);
inline constexpr screen_cell bulletins_read = counter_cell(55, 9);
inline constexpr screen_cell invalid_pw = counter_cell(75, 9);
inline constexpr screen_cell downloads = counter_cell(15, 10);
inline constexpr screen_cell deleted_msgs = counter_cell(35, 10);
inline constexpr screen_cell used_ansi = counter_cell(55, 10);
inline constexpr screen_cell changed_pw = counter_cell(75, 10);
inline constexpr screen_cell ext_xfers = counter_cell(15, 11);
inline constexpr screen_cell comments = counter_cell(35, 11);
inline constexpr screen_cell node_chats = counter_cell(55, 11);
inline constexpr screen_cell phone_changes = counter_cell(75, 11);
inline constexpr screen_cell new_callers = counter_cell(15, 12);
inline constexpr screen_cell sysop_pages = counter_cell(35, 12);
inline constexpr screen_cell error_corr = counter_cell(55, 12);
inline constexpr screen_cell sleep_timeouts = counter_cell(75, 12);

inline constexpr screen_cell calls_per_day{23, 13, 28};
inline constexpr screen_cell downloads_per_day{47, 13, 52};
inline constexpr screen_cell doors_per_day{72, 13, 77};

inline constexpr screen_cell rate_line{1, 15, 80};

inline constexpr screen_cell door_line_area{1, 17, 39};
inline constexpr screen_cell doors_run = counter_cell(54, 17);
inline constexpr screen_cell bad_returns = counter_cell(74, 17);
inline constexpr screen_cell lakota_runs = counter_cell(50, 18);
inline constexpr screen_cell sfmail_runs = counter_cell(61, 18);
inline constexpr screen_cell jetmail_runs = counter_cell(74, 18);

// Door letter k of door_letters: three rows down, then across in steps of ten columns.
constexpr screen_cell door_run(int k) { return counter_cell(4 + 10 * (k / 3), 19 + k % 3); }

inline constexpr std::array<screen_cell, 3> per_day_averages = {calls_per_day, downloads_per_day, doors_per_day};

// The cells that keep traces of earlier texts (a shorter text leaves the tail of a longer
// one), unlike the counters and readouts, which are painted from the record alone: the
// live screen paints them into a shadow at the lines that write them and copies them from
// there; the merge of chunks lays every chunk's writes into them over the earlier ones'.
inline constexpr std::array<screen_cell, 8> traced = {
    caller_number, last_date, last_time, rate_line, door_line_area, calls_per_day, downloads_per_day, doors_per_day};

// Every counter's cell, by its id.
inline constexpr std::array<screen_cell, counter_count> counters = [] {
    std::array<screen_cell, counter_count> c{};
    auto at = [&](counter id) -> screen_cell& { return c[static_cast<std::size_t>(id)]; };
    at(counter::callers) = callers;
    at(counter::local_logons) = local_logons;
    for (std::size_t k = 0; k < speed_calls.size(); ++k) at(speed_counter(k)) = speed_calls[k];
    for (std::size_t k = 0; k < node_calls.size(); ++k) at(node_counter(k)) = node_calls[k];
    at(counter::error_corr) = error_corr;
    at(counter::uploads) = uploads;
    at(counter::downloads) = downloads;
    at(counter::ext_xfers) = ext_xfers;
    at(counter::messages_left) = messages_left;
    at(counter::deleted_msgs) = deleted_msgs;
    at(counter::bulletins_read) = bulletins_read;
    at(counter::invalid_pw) = invalid_pw;
    at(counter::changed_pw) = changed_pw;
    at(counter::used_ansi) = used_ansi;
    at(counter::comments) = comments;
    at(counter::node_chats) = node_chats;
    at(counter::phone_changes) = phone_changes;
    at(counter::new_callers) = new_callers;
    at(counter::sysop_pages) = sysop_pages;
    at(counter::sleep_timeouts) = sleep_timeouts;
    at(counter::doors_run) = doors_run;
    at(counter::bad_returns) = bad_returns;
    at(counter::lakota_runs) = lakota_runs;
    at(counter::sfmail_runs) = sfmail_runs;
    at(counter::jetmail_runs) = jetmail_runs;
    for (std::size_t k = 0; k < door_letters.size(); ++k) at(door_counter(k)) = door_run(static_cast<int>(k));
    return c;
}();

// Progress cell k (1 to 50) stands for 2k percent; each is a two-column window.
inline constexpr int progress_cells = 50;
constexpr screen_cell progress_cell(int k) { return {5 + k, 23, 6 + k}; }
inline constexpr screen_cell percent{60, 23, 64};

inline constexpr screen_cell free_memory{74, 24, 80};

// The display-file phase of row 24: the caption, then one block per line written.
inline constexpr screen_cell writing_caption{1, 24, 55};
inline constexpr screen_cell writing_blocks{19, 24, 48};

}  // namespace cells
}  // namespace talvor
