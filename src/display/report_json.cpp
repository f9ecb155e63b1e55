#include "display/report_json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "analysis/date_window.h"
#include "display/report_glance.h"
#include "display/report_views.h"

namespace talvor {

namespace {

using json = nlohmann::ordered_json;

json endings_json(const auto& endings) {
    json out = json::object();
    for (std::size_t e = 0; e < ending_count; ++e) out[ending_names[e].key] = endings[e];
    return out;
}

// The calls by node as the record's calls.nodes has them ("1" to "8"); the calls without
// a node line (node 0) beside them as no_node.
json row_json(const day_row& r) {
    json nodes = json::object();
    for (int n = 1; n <= node_count; ++n) nodes[std::to_string(n)] = r.node_calls[static_cast<std::size_t>(n)];
    return {{"calls", r.calls},
            {"new_users", r.new_users},
            {"downloads", r.downloads},
            {"uploads", r.uploads},
            {"doors", r.doors},
            {"messages", r.messages},
            {"bad_returns", r.bad_returns},
            {"nodes", nodes},
            {"no_node", r.node_calls[0]},
            {"minutes", r.minutes},
            {"endings", endings_json(r.endings)},
            {"download_bytes", r.download_bytes},
            {"upload_bytes", r.upload_bytes}};
}

// A ratio to three decimals, as the page's one decimal rounds it too.
json ratio(double n) { return std::round(n * 1000) / 1000; }

json moment_json(const call_moment& m) {
    const std::string iso = iso_moment(m);
    return {{"date", utf8_of_cp437(m.date.view())},
            {"time", utf8_of_cp437(m.time.view())},
            {"iso", iso.empty() ? json(nullptr) : json(iso)}};
}

json doors_json(const door_month& d) {
    json letters = json::object();
    for (std::size_t k = 0; k < door_letters.size(); ++k) letters[std::string(1, door_letters[k])] = d.letters[k];
    return {{"runs", d.runs}, {"bad_returns", d.bad_returns}, {"letters", letters}};
}

}  // namespace

json report_json(const report_series& s, const run_facts& facts) {
    const auto covered = days_covered(s);
    const first_and_last ends = first_and_last_call(s);
    const report_glance g = glance_of(s);
    json days = json::array();
    for (const day_view& day : every_day(s)) {
        json d = {{"date", iso_day(day.day)}};
        d["callers"] = day.callers;
        d.update(row_json(*day.row));
        days.push_back(d);
    }
    json hours = s.hours;
    json weekdays = json::object();
    for (std::size_t k = 0; k < 7; ++k) weekdays[weekday_names[k]] = s.weekdays[k];
    json weekday_days = json::object(), weekday_averages = json::object();
    for (const weekday_view& d : talvor::weekday_averages(s)) {
        weekday_days[d.name] = d.days;
        weekday_averages[d.name] = ratio(d.per_day);
    }
    // Nodes 1 to 8, and the calls without a node line beside them as no_node.
    json nodes = json::array(), no_node;
    for (const node_view& n : node_totals(s)) {
        json hours = json::array();
        for (std::size_t h = 0; h < 24; ++h)
            hours.push_back({{"calls", s.node_hour_calls[n.node][h]}, {"minutes", s.node_hour_minutes[n.node][h]}});
        json one = {{"calls", n.calls}, {"minutes", n.minutes}, {"hours", hours}};
        if (n.node == 0) {
            no_node = std::move(one);
        } else {
            one["node"] = n.node;
            nodes.push_back(std::move(one));
        }
    }
    json top_minutes = json::array();
    for (const auto* row : talvor::top_minutes(s, top_list_size))
        top_minutes.push_back(
            {{"name", utf8_of_cp437(row->first)}, {"minutes", row->second.minutes}, {"calls", row->second.calls}});
    const byte_totals bytes = bytes_moved(s);

    json speeds = json::array();
    for (const speed_view& row : sorted_speeds(s)) speeds.push_back({{"speed", row.speed}, {"connects", row.connects}});

    json top_callers = json::array();
    for (const auto* row : talvor::top_callers(s, top_list_size)) {
        json nodes = json::array();
        for (const int n : nodes_of(row->second.nodes))
            if (n != 0) nodes.push_back(n);
        top_callers.push_back({{"name", utf8_of_cp437(row->first)},
                               {"calls", row->second.calls},
                               {"first_call", moment_json(row->second.first)},
                               {"last_call", moment_json(row->second.last)},
                               {"days", row->second.days.size()},
                               {"nodes", nodes},
                               {"no_node", (row->second.nodes & 1u) != 0},
                               {"minutes", row->second.minutes}});
    }
    auto files = [&](bool uploads) {
        json list = json::array();
        for (const auto* row : top_files(s, uploads, top_list_size))
            list.push_back({{"name", utf8_of_cp437(row->first)},
                            {uploads ? "uploads" : "downloads", uploads ? row->second.uploads : row->second.downloads}});
        return list;
    };

    json rates = json::object();
    for (const rate_class_view& c : rate_classes(s)) {
        json buckets = json::array();
        for (const rate_bucket_view& b : c.buckets)
            buckets.push_back({{"from", b.from}, {"to", b.to}, {"samples", b.samples}});
        rates[c.name] = buckets;
    }

    json months = json::array();
    for (const auto& [month, doors] : s.door_months) {
        json m = {{"month", iso_month(month)}};
        m.update(doors_json(doors));
        months.push_back(m);
    }

    return {
        {"title", facts.title.empty() ? json(nullptr) : json(facts.title)},
        {"covers", window_words(facts.dates)},
        {"first_call", ends.first ? moment_json(*ends.first) : json(nullptr)},
        {"last_call", ends.last ? moment_json(*ends.last) : json(nullptr)},
        {"glance",
         {{"period_days", g.period_days},
          {"calls", g.calls},
          {"dated_calls", g.dated_calls},
          {"calls_per_day", ratio(g.calls_per_day)},
          {"busiest_day", g.busiest_day ? json{{"date", iso_day(*g.busiest_day)}, {"calls", g.busiest_day_calls}}
                                        : json(nullptr)},
          {"busiest_hour",
           g.busiest_hour >= 0 ? json{{"hour", g.busiest_hour}, {"calls", g.busiest_hour_calls}} : json(nullptr)},
          {"new_users", g.new_users},
          {"local_logons", g.local_logons},
          {"local_share", ratio(g.local_share)},
          {"minutes", g.minutes}}},
        {"first_day", covered ? json(iso_day(covered->first)) : json(nullptr)},
        {"last_day", covered ? json(iso_day(covered->second)) : json(nullptr)},
        {"days", days},
        {"undated", row_json(s.undated)},
        {"before_first_call", row_json(s.before_calls)},
        {"unattributed",
         {{"calls_without_date", s.calls_without_date},
          {"calls_bad_date", s.calls_bad_date},
          {"calls_bad_time", s.calls_bad_time},
          {"unnamed_downloads", s.unnamed_downloads},
          {"unnamed_uploads", s.unnamed_uploads},
          {"minutes_unread", s.minutes_unread},
          {"transfers_without_bytes", s.transfers_without_bytes}}},
        {"hours", hours},
        {"weekdays", weekdays},
        {"weekday_days", weekday_days},
        {"weekday_averages", weekday_averages},
        {"week_hours", s.week_hours},
        {"speeds", speeds},
        {"local_logons", s.local_logons},
        {"callers", {{"distinct", s.callers.size()}, {"top", top_callers}, {"top_minutes", top_minutes}}},
        {"files",
         {{"distinct", s.files.size()}, {"top_downloads", files(false)}, {"top_uploads", files(true)}}},
        {"transfer_rates", rates},
        {"doors", {{"months", months}, {"undated", doors_json(s.undated_doors)}}},
        {"endings", endings_json(ending_totals(s))},
        {"bytes", {{"downloads", bytes.downloads}, {"uploads", bytes.uploads}}},
        {"nodes", nodes},
        {"no_node", no_node},
    };
}

}  // namespace talvor
