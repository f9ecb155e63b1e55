#include "display/json_record.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "analysis/date_window.h"
#include "analysis/day_span.h"
#include "display/report_json.h"
#include "display/text_views.h"

namespace talvor {

namespace {

using json = nlohmann::ordered_json;  // members in the order written, as the manual lists them

// The time as the log writes it, HH:MM:SS, when it is a real time of day.
bool real_time(std::string_view t) {
    auto two = [&](std::size_t at, int most) {
        return t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9' &&
               (t[at] - '0') * 10 + (t[at + 1] - '0') <= most;
    };
    // The length is tested first, so none of the indexes can run past the text. "23:59:59" passes,
    // while "24:00:00" fails because 24 is over 23, and "9:05:00" fails on its length.
    return t.size() == 8 && t[2] == ':' && t[5] == ':' && two(0, 23) && two(3, 59) && two(6, 59);
}

// `more`: the 2 characters after the date on its line, for a four-digit year.
json when(const fixed_text<8>& date, const fixed_text<2>& more, const fixed_text<8>& time) {
    json iso = nullptr;  // where the texts are no real date and time
    if (const std::optional<day_number> day = parse_day(whole_call_date(date.view(), more.view()));
        day && real_time(time.view()))
        iso = iso_day(*day) + "T" + std::string(time.view());
    return {{"date", utf8_of_cp437(date.view())}, {"time", utf8_of_cp437(time.view())}, {"iso", iso}};
}

// The digits a text begins with: of a caller number, what --anonymous keeps ("CALLER #12
// ANN called at ..." gives the number "12 ANN c").
std::string_view leading_digits(std::string_view text) {
    return text.substr(0, std::min(text.find_first_not_of("0123456789"), text.size()));
}

json rates(const rate_class& r) { return {{"average", r.average}, {"max", r.max}, {"samples", r.samples}}; }

// The counters that are neither speeds, nodes nor doors, by the names the code gives them.
constexpr std::pair<const char*, counter> general_counters[] = {
    {"uploads", counter::uploads},
    {"downloads", counter::downloads},
    {"ext_xfers", counter::ext_xfers},
    {"messages_left", counter::messages_left},
    {"deleted_msgs", counter::deleted_msgs},
    {"bulletins_read", counter::bulletins_read},
    {"invalid_pw", counter::invalid_pw},
    {"changed_pw", counter::changed_pw},
    {"used_ansi", counter::used_ansi},
    {"comments", counter::comments},
    {"node_chats", counter::node_chats},
    {"phone_changes", counter::phone_changes},
    {"new_callers", counter::new_callers},
    {"sysop_pages", counter::sysop_pages},
    {"error_corr", counter::error_corr},
    {"sleep_timeouts", counter::sleep_timeouts},
};

}  // namespace

std::string json_record(const call_stats& s, const run_facts& facts) {
    const counter_array& c = s.counts;
    json calls = {{"callers", c[counter::callers]}, {"local_logons", c[counter::local_logons]}};
    json nodes = json::object();
    for (std::size_t k = 0; k < static_cast<std::size_t>(node_count); ++k)
        nodes[std::to_string(k + 1)] = c[node_counter(k)];
    calls["nodes"] = nodes;
    json speeds = json::object();
    for (std::size_t k = 0; k < connect_speeds.size(); ++k)
        speeds[std::to_string(connect_speeds[k])] = c[speed_counter(k)];
    calls["speeds"] = speeds;

    json general = json::object();
    for (const auto& [name, id] : general_counters) general[name] = c[id];

    json letters = json::object();
    for (std::size_t k = 0; k < door_letters.size(); ++k) letters[std::string(1, door_letters[k])] = c[door_counter(k)];
    json doors = {{"doors_run", c[counter::doors_run]},     {"bad_returns", c[counter::bad_returns]},
                  {"lakota_runs", c[counter::lakota_runs]}, {"sfmail_runs", c[counter::sfmail_runs]},
                  {"jetmail_runs", c[counter::jetmail_runs]}, {"letters", letters},
                  {"top_door", s.top_door_runs > 0 ? json{{"letter", utf8_of_cp437(s.top_door.view())},
                                                           {"runs", s.top_door_runs}}
                                                     : json(nullptr)}};

    json dates = nullptr;
    if (facts.dates) {
        auto end = [](const std::string& day) { return day.empty() ? json(nullptr) : json(day); };
        dates = {{"since", end(facts.dates->since)},
                 {"until", end(facts.dates->until)},
                 {"days", facts.dates->days > 0 ? json(facts.dates->days) : json(nullptr)},
                 {"since_iso", end(facts.dates->since_iso)},
                 {"until_iso", end(facts.dates->until_iso)}};
    }
    json record = {
        {"format_version", json_format_version},
        {"program", {{"name", "talvor"}, {"version", facts.version}}},
        {"generated_at", facts.generated_at},
        {"window", dates},
        {"log", {{"path", facts.log_path}, {"lines_read", s.line_number - 1}, {"stopped_by_key", facts.stopped_by_key}}},
        {"first_call", when(s.first_date, s.first_date_more, s.first_time)},
        {"last_call", when(s.last_date, s.last_date_more, s.last_time)},
        {"caller_number", utf8_of_cp437(facts.anonymous ? leading_digits(s.caller_number.view()) : s.caller_number.view())},
        {"day_span", s.day_span},
        {"per_day",
         {{"calls", per_day_average(c[counter::callers], s.day_span)},
          {"downloads", per_day_average(c[counter::downloads], s.day_span)},
          {"doors", per_day_average(c[counter::doors_run], s.day_span)},
          {"exact",
           {{"calls", exact_per_day_average(c[counter::callers], s.day_span)},
            {"downloads", exact_per_day_average(c[counter::downloads], s.day_span)},
            {"doors", exact_per_day_average(c[counter::doors_run], s.day_span)}}}}},
        {"calls", calls},
        {"general", general},
        {"doors", doors},
        {"transfer_rates",
         {{"1200", rates(s.rate_1200)},
          {"2400", rates(s.rate_2400)},
          {"9600", rates(s.rate_9600)},
          {"14400", rates(s.rate_14400)}}},
    };
    if (facts.report == nullptr) return record.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // The report is the record's last member: its rows by day, week and month go as text
    // after its other members, before the two closing braces.
    record["report"] = report_json(*facts.report, facts);
    std::string text = record.dump(2, ' ', false, json::error_handler_t::replace);
    constexpr std::string_view closing = "\n  }\n}";
    text.resize(text.size() - closing.size());
    append_report_rows_json(text, *facts.report);
    text += closing;
    text += '\n';
    return text;
}

}  // namespace talvor
