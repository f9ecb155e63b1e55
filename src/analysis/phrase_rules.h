// The 76 phrases of the caller log in the order in which they are tested, and what a
// match of each does: the counter it adds 1 to and the speed class it sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/call_stats.h"

namespace talvor {

inline constexpr int phrase_count = 76;
inline constexpr int caller_rule = 0;     // "CALLER #": caller number and callers
inline constexpr int call_time_rule = 1;  // " called at ": call date and time, no counter
inline constexpr int downloaded_rule = 33;
inline constexpr int executed_door_rule = 37;
inline constexpr int first_baud_rule = 3;   // "at 300 baud" .. "at 38400 baud", like connect_speeds
inline constexpr int first_bps_rule = 13;   // "at 300 bps" .. "at 38400 bps"
inline constexpr int first_node_rule = 23;  // "using Node 1" .. "using Node 8"
inline constexpr int first_door_rule = 52;  // "Executed Door A" .. "Executed Door Z", like door_letters

struct phrase_rule {
    std::string_view phrase;
    talvor::counter counter;         // the counter it adds 1 to (end for " called at ")
    talvor::speed_class sets_class;  // none: the class is left as it is
};

namespace rule_table_detail {
using sc = talvor::speed_class;
constexpr counter speed(std::size_t i) { return speed_counter(i); }
constexpr counter node(std::size_t i) { return node_counter(i); }

constexpr phrase_rule plain(std::string_view p, counter c) { return {p, c, sc::none}; }
constexpr phrase_rule setting(std::string_view p, counter c, sc s) { return {p, c, s}; }
constexpr phrase_rule door_rule(std::string_view p, std::size_t k) { return {p, door_counter(k), sc::none}; }
}  // namespace rule_table_detail

inline constexpr std::array<phrase_rule, phrase_count> phrase_rules = [] {
    using namespace rule_table_detail;
    return std::array<phrase_rule, phrase_count>{{
        plain("CALLER #", counter::callers),
        plain(" called at ", counter::end),
        plain("LOCAL LOG ON", counter::local_logons),
        plain("at 300 baud", speed(0)),
        setting("at 1200 baud", speed(1), sc::s1200),
        setting("at 2400 baud", speed(2), sc::s2400),
        plain("at 4800 baud", speed(3)),
        setting("at 9600 baud", speed(4), sc::s9600),
        plain("at 12000 baud", speed(5)),
        setting("at 14400 baud", speed(6), sc::s14400),
        plain("at 16800 baud", speed(7)),
        plain("at 19200 baud", speed(8)),
        plain("at 38400 baud", speed(9)),
        plain("at 300 bps", speed(0)),
        setting("at 1200 bps", speed(1), sc::s1200),
        setting("at 2400 bps", speed(2), sc::s2400),
        plain("at 4800 bps", speed(3)),
        setting("at 9600 bps", speed(4), sc::s9600),
        plain("at 12000 bps", speed(5)),
        setting("at 14400 bps", speed(6), sc::s14400),
        plain("at 16800 bps", speed(7)),
        plain("at 19200 bps", speed(8)),
        plain("at 38400 bps", speed(9)),
        plain("using Node 1", node(0)),
        plain("using Node 2", node(1)),
        plain("using Node 3", node(2)),
        plain("using Node 4", node(3)),
        plain("using Node 5", node(4)),
        plain("using Node 6", node(5)),
        plain("using Node 7", node(6)),
        plain("using Node 8", node(7)),
        plain("Message deleted", counter::deleted_msgs),
        plain("External file transfer", counter::ext_xfers),
        plain("Downloaded", counter::downloads),
        plain("Error Correction Connection", counter::error_corr),
        plain("ANSI Color Graphics Selected", counter::used_ansi),
        plain("Incorrect password", counter::invalid_pw),
        plain("Executed Door", counter::doors_run),
        plain("msg entered", counter::messages_left),
        plain("Bulletin No.", counter::bulletins_read),
        plain("Uploaded", counter::uploads),
        plain("Improper return from door", counter::bad_returns),
        plain("Requested CHAT", counter::sysop_pages),
        plain("NEW USER ADDED", counter::new_callers),
        plain("Comment left for Sysop", counter::comments),
        plain("Changed phone number", counter::phone_changes),
        plain("Changed password", counter::changed_pw),
        plain("Entered node chat", counter::node_chats),
        plain("No activity log off", counter::sleep_timeouts),
        plain("LAKOTA used", counter::lakota_runs),
        plain("began SFMail", counter::sfmail_runs),
        plain("Opened DOOR JetMail", counter::jetmail_runs),
        door_rule("Executed Door A", 0),
        door_rule("Executed Door B", 1),
        door_rule("Executed Door C", 2),
        door_rule("Executed Door D", 3),
        door_rule("Executed Door E", 4),
        door_rule("Executed Door F", 5),
        door_rule("Executed Door H", 6),
        door_rule("Executed Door I", 7),
        door_rule("Executed Door J", 8),
        door_rule("Executed Door K", 9),
        door_rule("Executed Door L", 10),
        door_rule("Executed Door M", 11),
        door_rule("Executed Door N", 12),
        door_rule("Executed Door O", 13),
        door_rule("Executed Door P", 14),
        door_rule("Executed Door R", 15),
        door_rule("Executed Door S", 16),
        door_rule("Executed Door T", 17),
        door_rule("Executed Door U", 18),
        door_rule("Executed Door V", 19),
        door_rule("Executed Door W", 20),
        door_rule("Executed Door X", 21),
        door_rule("Executed Door Y", 22),
        door_rule("Executed Door Z", 23),
    }};
}();

}  // namespace talvor
