/*
 * Turns a statistics record into text, so that a test can compare whole records and a failure
 * names the field. counters() pairs each counter with its name in a fixed order, and both
 * nonzero_counters() and all_fields() build on it. Tests compare the resulting strings literally,
 * so a changed name, order or separator here changes what they must expect.
 */
#include "stats_fields.h"

namespace talvor::testing {

// Gathers names and ids first, then reads the values from the record in one pass. Single counters
// come first, then speeds, nodes and door letters, which fixes the order in the text of
// nonzero_counters().
std::vector<std::pair<std::string, std::int32_t>> counters(const call_stats& s) {
    std::vector<std::pair<std::string, counter>> named = {
        {"callers", counter::callers},         {"local_logons", counter::local_logons},     {"error_corr", counter::error_corr},
        {"uploads", counter::uploads},         {"downloads", counter::downloads},           {"ext_xfers", counter::ext_xfers},
        {"messages_left", counter::messages_left}, {"deleted_msgs", counter::deleted_msgs}, {"bulletins_read", counter::bulletins_read},
        {"invalid_pw", counter::invalid_pw},   {"changed_pw", counter::changed_pw},         {"used_ansi", counter::used_ansi},
        {"comments", counter::comments},       {"node_chats", counter::node_chats},         {"phone_changes", counter::phone_changes},
        {"new_callers", counter::new_callers}, {"sysop_pages", counter::sysop_pages},       {"sleep_timeouts", counter::sleep_timeouts},
        {"doors_run", counter::doors_run},     {"bad_returns", counter::bad_returns},       {"lakota_runs", counter::lakota_runs},
        {"sfmail_runs", counter::sfmail_runs}, {"jetmail_runs", counter::jetmail_runs},
    };
    // Names and ids both come from the same index into connect_speeds, so a speed added to that
    // table appears here without further change.
    for (std::size_t i = 0; i < connect_speeds.size(); ++i)
        named.emplace_back("speed_calls[" + std::to_string(connect_speeds[i]) + "]", speed_counter(i));
    // Counter indexes start at 0 but node numbers at 1: index 2 is named node_calls[3].
    for (int i = 0; i < node_count; ++i)
        named.emplace_back("node_calls[" + std::to_string(i + 1) + "]", node_counter(static_cast<std::size_t>(i)));
    for (std::size_t i = 0; i < door_letters.size(); ++i)
        named.emplace_back(std::string("door_runs[") + door_letters[i] + "]", door_counter(i));
    std::vector<std::pair<std::string, std::int32_t>> all;
    // Marks the ids that have a name. It is indexed by the enumerator's value, so those values
    // must lie below counter_count.
    std::vector<bool> listed(counter_count, false);
    for (const auto& [name, id] : named) {
        all.emplace_back(name, s.counts[id]);
        listed[static_cast<std::size_t>(id)] = true;
    }
    // A counter not named above still takes part in every comparison.
    for (std::size_t k = 0; k < counter_count; ++k)
        if (!listed[k]) all.emplace_back("counts[" + std::to_string(k) + "]", s.counts[static_cast<counter>(k)]);
    return all;
}

// Returns an empty text when all counters are 0. Negative values are shown too, since only 0 is
// skipped.
std::string nonzero_counters(const call_stats& s) {
    std::string text;
    for (const auto& [name, value] : counters(s)) {
        if (value == 0) continue;
        if (!text.empty()) text += ' ';
        text += name + "=" + std::to_string(value);
    }
    return text;
}

namespace {

// Joins the four values as max/samples/sum/average: a max of 5 with 2 samples, sum 8 and average 4
// reads "5/2/8/4".
std::string rate_text(const rate_class& r) {
    return std::to_string(r.max) + "/" + std::to_string(r.samples) + "/" + std::to_string(r.sum) + "/" +
           std::to_string(r.average);
}

}  // namespace

// Two records can be compared by comparing their lists, since the order of the entries does not
// depend on the values.
std::vector<std::string> all_fields(const call_stats& s) {
    std::vector<std::string> fields;
    for (const auto& [name, value] : counters(s)) fields.push_back(name + "=" + std::to_string(value));
    // The brackets make an empty text visible as "last_date=[]" and show blanks at either end,
    // which captured times can contain.
    auto text = [&](const char* name, std::string_view value) { fields.push_back(std::string(name) + "=[" + std::string(value) + "]"); };
    text("caller_number", s.caller_number.view());
    text("last_date", s.last_date.view());
    text("last_time", s.last_time.view());
    text("first_date", s.first_date.view());
    text("first_time", s.first_time.view());
    text("top_door", s.top_door.view());
    text("top_door_sentence", s.top_door_sentence.view());
    fields.push_back("have_first_call=" + std::to_string(s.have_first_call));
    // std::to_string takes numbers, so the class is shown as its enumerator value.
    fields.push_back("speed_class=" + std::to_string(static_cast<int>(s.speed_class)));
    fields.push_back("top_door_runs=" + std::to_string(s.top_door_runs));
    fields.push_back("rate_1200=" + rate_text(s.rate_1200));
    fields.push_back("rate_2400=" + rate_text(s.rate_2400));
    fields.push_back("rate_9600=" + rate_text(s.rate_9600));
    fields.push_back("rate_14400=" + rate_text(s.rate_14400));
    fields.push_back("day_span=" + std::to_string(s.day_span));
    fields.push_back("line_number=" + std::to_string(s.line_number));
    fields.push_back("log_length=" + std::to_string(s.log_length));
    return fields;
}

}  // namespace talvor::testing
