// The phrases of the caller log in the order in which they are tested, and what a match
// of each does: the counter it adds 1 to, the speed class it sets and whether the line is
// echoed on the status screen's door row. The finder's families and tables are
// built from this table; rules are named by their phrase, never by their place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/call_stats.h"

namespace talvor {

struct phrase_rule {
    std::string_view phrase;
    talvor::counter counter;         // the counter it adds 1 to (end: none)
    talvor::speed_class sets_class;  // none: the class is left as it is
    bool door_row = false;           // a line with the phrase is echoed on the door row
    // The phrase is a stem shared with other phrases and a tail of tail_before bytes before
    // it or tail_after bytes after it ("at 2400" + " baud", "using Node " + "3"). Both 0: the
    // phrase is a stem of its own.
    std::uint8_t tail_before = 0;
    std::uint8_t tail_after = 0;

    constexpr std::string_view stem() const {
        return phrase.substr(tail_before, phrase.size() - tail_before - tail_after);
    }
};

namespace rule_table_detail {
using sc = talvor::speed_class;

constexpr phrase_rule plain(std::string_view p, counter c) { return {p, c, sc::none}; }
// "at <speed> baud" and the like: the stem is the last word with the space before it.
constexpr phrase_rule connect(std::string_view p, std::size_t k, sc s = sc::none) {
    return {p, speed_counter(k), s, false, static_cast<std::uint8_t>(p.rfind(' ')), 0};
}
// "using Node <digit>".
constexpr phrase_rule node(std::string_view p, std::size_t k) {
    return {p, node_counter(k), sc::none, false, 0, 1};
}
// "Executed Door <letter>": the stem is "Executed Door", the tail " <letter>".
constexpr phrase_rule door(std::string_view p, std::size_t k) {
    return {p, door_counter(k), sc::none, true, 0, 2};
}
}  // namespace rule_table_detail

inline constexpr auto phrase_rules = [] {
    using namespace rule_table_detail;
    return std::to_array<phrase_rule>({
        plain("CALLER #", counter::callers),
        plain(" called at ", counter::end),
        plain("LOCAL LOG ON", counter::local_logons),
        connect("at 300 baud", 0),
        connect("at 1200 baud", 1, sc::s1200),
        connect("at 2400 baud", 2, sc::s2400),
        connect("at 4800 baud", 3),
        connect("at 9600 baud", 4, sc::s9600),
        connect("at 12000 baud", 5),
        connect("at 14400 baud", 6, sc::s14400),
        connect("at 16800 baud", 7),
        connect("at 19200 baud", 8),
        connect("at 38400 baud", 9),
        connect("at 300 bps", 0),
        connect("at 1200 bps", 1, sc::s1200),
        connect("at 2400 bps", 2, sc::s2400),
        connect("at 4800 bps", 3),
        connect("at 9600 bps", 4, sc::s9600),
        connect("at 12000 bps", 5),
        connect("at 14400 bps", 6, sc::s14400),
        connect("at 16800 bps", 7),
        connect("at 19200 bps", 8),
        connect("at 38400 bps", 9),
        node("using Node 1", 0),
        node("using Node 2", 1),
        node("using Node 3", 2),
        node("using Node 4", 3),
        node("using Node 5", 4),
        node("using Node 6", 5),
        node("using Node 7", 6),
        node("using Node 8", 7),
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
        door("Executed Door A", 0),
        door("Executed Door B", 1),
        door("Executed Door C", 2),
        door("Executed Door D", 3),
        door("Executed Door E", 4),
        door("Executed Door F", 5),
        door("Executed Door H", 6),
        door("Executed Door I", 7),
        door("Executed Door J", 8),
        door("Executed Door K", 9),
        door("Executed Door L", 10),
        door("Executed Door M", 11),
        door("Executed Door N", 12),
        door("Executed Door O", 13),
        door("Executed Door P", 14),
        door("Executed Door R", 15),
        door("Executed Door S", 16),
        door("Executed Door T", 17),
        door("Executed Door U", 18),
        door("Executed Door V", 19),
        door("Executed Door W", 20),
        door("Executed Door X", 21),
        door("Executed Door Y", 22),
        door("Executed Door Z", 23),
    });
}();

inline constexpr int phrase_count = static_cast<int>(phrase_rules.size());
static_assert(phrase_count < 128, "a line's rules and its transfer bit are kept in two 64-bit words");

// The rule of a phrase (a compile error when no rule has it).
consteval int rule_of(std::string_view phrase) {
    for (std::size_t r = 0; r < phrase_rules.size(); ++r)
        if (phrase_rules[r].phrase == phrase) return static_cast<int>(r);
    throw "no rule has this phrase";
}

inline constexpr int caller_rule = rule_of("CALLER #");        // caller number and callers
inline constexpr int call_time_rule = rule_of(" called at ");  // call date and time, no counter
inline constexpr int downloaded_rule = rule_of("Downloaded");
inline constexpr int executed_door_rule = rule_of("Executed Door");

// The rules whose lines the read loop captures from: they are tested first, in one word.
static_assert(caller_rule < 64 && call_time_rule < 64);

// The bits, in a line's low and high words, of the rules of `rules` with `property`.
template <std::size_t N, class Property>
constexpr std::array<std::uint64_t, 2> rule_bits(const std::array<phrase_rule, N>& rules, Property property) {
    static_assert(N <= 128);
    std::array<std::uint64_t, 2> bits{};
    for (std::size_t r = 0; r < N; ++r)
        if (property(rules[r])) bits[r / 64] |= std::uint64_t{1} << (r % 64);
    return bits;
}

}  // namespace talvor
