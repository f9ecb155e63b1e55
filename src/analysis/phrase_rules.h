// The 76 phrases of the caller log in the order in which they are tested, and what a
// match of each does: the counter it adds 1 to, the cell that counter is painted in,
// the speed class it sets and whether the line is echoed on the door row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/call_stats.h"
#include "screen/cell_map.h"

namespace talvor {

inline constexpr int phrase_count = 76;
inline constexpr int caller_rule = 0;     // "CALLER #": caller number and callers
inline constexpr int call_time_rule = 1;  // " called at ": call date and time, no counter
inline constexpr int executed_door_rule = 37;
inline constexpr int first_baud_rule = 3;   // "at 300 baud" .. "at 38400 baud", like connect_speeds
inline constexpr int first_bps_rule = 13;   // "at 300 bps" .. "at 38400 bps"
inline constexpr int first_node_rule = 23;  // "using Node 1" .. "using Node 8"
inline constexpr int first_door_rule = 52;  // "Executed Door A" .. "Executed Door Z", like door_letters

struct phrase_rule {
    std::string_view phrase;
    std::int32_t& (*counter)(call_stats&);  // nullptr for " called at "
    screen_cell cell;                       // where the counter is painted
    talvor::speed_class sets_class;         // none: the class is left as it is
    bool door_letter;                       // sets door_line_pending
};

namespace rule_counters {
template <std::int32_t call_stats::*Field>
std::int32_t& field(call_stats& s) { return s.*Field; }
template <std::size_t I>
std::int32_t& speed(call_stats& s) { return s.speed_calls[I]; }
template <std::size_t I>
std::int32_t& node(call_stats& s) { return s.node_calls[I]; }
template <std::size_t I>
std::int32_t& door(call_stats& s) { return s.door_runs[I]; }
}  // namespace rule_counters

namespace rule_table_detail {
using namespace rule_counters;
using sc = talvor::speed_class;
using cs = call_stats;
constexpr screen_cell no_cell{0, 0, 0};

constexpr phrase_rule plain(std::string_view p, std::int32_t& (*c)(call_stats&), screen_cell cell) {
    return {p, c, cell, sc::none, false};
}
constexpr phrase_rule setting(std::string_view p, std::int32_t& (*c)(call_stats&), screen_cell cell, sc s) {
    return {p, c, cell, s, false};
}
template <std::size_t K>
constexpr phrase_rule door_rule(std::string_view p) {
    return {p, &door<K>, cells::door_run(static_cast<int>(K)), sc::none, true};
}
}  // namespace rule_table_detail

inline constexpr std::array<phrase_rule, phrase_count> phrase_rules = [] {
    using namespace rule_table_detail;
    return std::array<phrase_rule, phrase_count>{{
        plain("CALLER #", &field<&cs::callers>, cells::callers),
        plain(" called at ", nullptr, no_cell),
        plain("LOCAL LOG ON", &field<&cs::local_logons>, cells::local_logons),
        plain("at 300 baud", &speed<0>, cells::speed_calls[0]),
        setting("at 1200 baud", &speed<1>, cells::speed_calls[1], sc::s1200),
        setting("at 2400 baud", &speed<2>, cells::speed_calls[2], sc::s2400),
        plain("at 4800 baud", &speed<3>, cells::speed_calls[3]),
        setting("at 9600 baud", &speed<4>, cells::speed_calls[4], sc::s9600),
        plain("at 12000 baud", &speed<5>, cells::speed_calls[5]),
        setting("at 14400 baud", &speed<6>, cells::speed_calls[6], sc::s14400),
        plain("at 16800 baud", &speed<7>, cells::speed_calls[7]),
        plain("at 19200 baud", &speed<8>, cells::speed_calls[8]),
        plain("at 38400 baud", &speed<9>, cells::speed_calls[9]),
        plain("at 300 bps", &speed<0>, cells::speed_calls[0]),
        setting("at 1200 bps", &speed<1>, cells::speed_calls[1], sc::s1200),
        setting("at 2400 bps", &speed<2>, cells::speed_calls[2], sc::s2400),
        plain("at 4800 bps", &speed<3>, cells::speed_calls[3]),
        setting("at 9600 bps", &speed<4>, cells::speed_calls[4], sc::s9600),
        plain("at 12000 bps", &speed<5>, cells::speed_calls[5]),
        setting("at 14400 bps", &speed<6>, cells::speed_calls[6], sc::s14400),
        plain("at 16800 bps", &speed<7>, cells::speed_calls[7]),
        plain("at 19200 bps", &speed<8>, cells::speed_calls[8]),
        plain("at 38400 bps", &speed<9>, cells::speed_calls[9]),
        plain("using Node 1", &node<0>, cells::node_calls[0]),
        plain("using Node 2", &node<1>, cells::node_calls[1]),
        plain("using Node 3", &node<2>, cells::node_calls[2]),
        plain("using Node 4", &node<3>, cells::node_calls[3]),
        plain("using Node 5", &node<4>, cells::node_calls[4]),
        plain("using Node 6", &node<5>, cells::node_calls[5]),
        plain("using Node 7", &node<6>, cells::node_calls[6]),
        plain("using Node 8", &node<7>, cells::node_calls[7]),
        plain("Message deleted", &field<&cs::deleted_msgs>, cells::deleted_msgs),
        plain("External file transfer", &field<&cs::ext_xfers>, cells::ext_xfers),
        plain("Downloaded", &field<&cs::downloads>, cells::downloads),
        plain("Error Correction Connection", &field<&cs::error_corr>, cells::error_corr),
        plain("ANSI Color Graphics Selected", &field<&cs::used_ansi>, cells::used_ansi),
        plain("Incorrect password", &field<&cs::invalid_pw>, cells::invalid_pw),
        plain("Executed Door", &field<&cs::doors_run>, cells::doors_run),
        plain("msg entered", &field<&cs::messages_left>, cells::messages_left),
        plain("Bulletin No.", &field<&cs::bulletins_read>, cells::bulletins_read),
        plain("Uploaded", &field<&cs::uploads>, cells::uploads),
        plain("Improper return from door", &field<&cs::bad_returns>, cells::bad_returns),
        plain("Requested CHAT", &field<&cs::sysop_pages>, cells::sysop_pages),
        plain("NEW USER ADDED", &field<&cs::new_callers>, cells::new_callers),
        plain("Comment left for Sysop", &field<&cs::comments>, cells::comments),
        plain("Changed phone number", &field<&cs::phone_changes>, cells::phone_changes),
        plain("Changed password", &field<&cs::changed_pw>, cells::changed_pw),
        plain("Entered node chat", &field<&cs::node_chats>, cells::node_chats),
        plain("No activity log off", &field<&cs::sleep_timeouts>, cells::sleep_timeouts),
        plain("LAKOTA used", &field<&cs::lakota_runs>, cells::lakota_runs),
        plain("began SFMail", &field<&cs::sfmail_runs>, cells::sfmail_runs),
        plain("Opened DOOR JetMail", &field<&cs::jetmail_runs>, cells::jetmail_runs),
        door_rule<0>("Executed Door A"),
        door_rule<1>("Executed Door B"),
        door_rule<2>("Executed Door C"),
        door_rule<3>("Executed Door D"),
        door_rule<4>("Executed Door E"),
        door_rule<5>("Executed Door F"),
        door_rule<6>("Executed Door H"),
        door_rule<7>("Executed Door I"),
        door_rule<8>("Executed Door J"),
        door_rule<9>("Executed Door K"),
        door_rule<10>("Executed Door L"),
        door_rule<11>("Executed Door M"),
        door_rule<12>("Executed Door N"),
        door_rule<13>("Executed Door O"),
        door_rule<14>("Executed Door P"),
        door_rule<15>("Executed Door R"),
        door_rule<16>("Executed Door S"),
        door_rule<17>("Executed Door T"),
        door_rule<18>("Executed Door U"),
        door_rule<19>("Executed Door V"),
        door_rule<20>("Executed Door W"),
        door_rule<21>("Executed Door X"),
        door_rule<22>("Executed Door Y"),
        door_rule<23>("Executed Door Z"),
    }};
}();

}  // namespace talvor
