#include "display/report_json.h"

#include <nlohmann/json.hpp>

#include "analysis/date_window.h"
#include "display/report_grains.h"
#include "display/report_views.h"

namespace talvor {

namespace {

using json = nlohmann::ordered_json;

json row_json(const day_row& r) {
    return {{"calls", r.calls},         {"new_users", r.new_users}, {"downloads", r.downloads},
            {"uploads", r.uploads},     {"doors", r.doors},         {"messages", r.messages},
            {"bad_returns", r.bad_returns}, {"nodes", r.node_calls}};
}

// A day's or a period's object: its names (the date, or the period and its days), its
// distinct callers, then row_json's members. Its members are appended in order rather than
// each looked up among those before it, as ordered_json's insertion does: a century's
// days and weeks are some 40,000 such objects.
json counts_json(std::initializer_list<std::pair<const char*, std::string>> names, std::uint32_t callers,
                 const day_row& r) {
    json object(json::value_t::object);
    json::object_t& members = object.get_ref<json::object_t&>();
    members.reserve(names.size() + 9);
    auto append = [&](const char* key, json value) { members.json::object_t::Container::emplace_back(key, std::move(value)); };
    for (const auto& [key, value] : names) append(key, value);
    append("callers", callers);
    append("calls", r.calls);
    append("new_users", r.new_users);
    append("downloads", r.downloads);
    append("uploads", r.uploads);
    append("doors", r.doors);
    append("messages", r.messages);
    append("bad_returns", r.bad_returns);
    json nodes(json::value_t::array);
    json::array_t& list = nodes.get_ref<json::array_t&>();
    list.reserve(r.node_calls.size());
    for (const std::uint32_t calls : r.node_calls) list.emplace_back(calls);
    append("nodes", std::move(nodes));
    return object;
}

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

json report_json(const report_series& s) {
    const auto covered = days_covered(s);
    const std::vector<day_view> every = every_day(s);
    json days(json::value_t::array);
    days.get_ref<json::array_t&>().reserve(every.size());
    for (const day_view& day : every) days.push_back(counts_json({{"date", iso_day(day.day)}}, day.callers, *day.row));
    // The days summed by ISO week and by month, as weeks.csv and months.csv have them.
    auto periods = [&](report_grain g, const char* name) {
        const std::vector<period_view> every = every_period(s, g);
        json list(json::value_t::array);
        list.get_ref<json::array_t&>().reserve(every.size());
        for (const period_view& p : every)
            list.push_back(counts_json(
                {{name, period_name(g, p.first)}, {"first_day", iso_day(p.first)}, {"last_day", iso_day(p.last)}},
                p.callers, p.row));
        return list;
    };
    static constexpr const char* grain_names[] = {"day", "week", "month", "year"};
    json hours = s.hours;
    json weekdays = json::object();
    for (std::size_t k = 0; k < 7; ++k) weekdays[weekday_names[k]] = s.weekdays[k];

    json speeds = json::array();
    for (const speed_connects* row : sorted_speeds(s))
        speeds.push_back({{"speed", row->first}, {"connects", row->second}});

    json top_callers = json::array();
    for (const auto* row : talvor::top_callers(s, top_list_size)) {
        json nodes = json::array();
        for (const int n : nodes_of(row->second.nodes)) nodes.push_back(n);
        top_callers.push_back({{"name", utf8_of_cp437(row->first)},
                               {"calls", row->second.calls},
                               {"first_call", moment_json(row->second.first)},
                               {"last_call", moment_json(row->second.last)},
                               {"days", row->second.days.size()},
                               {"nodes", nodes}});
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
        {"first_day", covered ? json(iso_day(covered->first)) : json(nullptr)},
        {"last_day", covered ? json(iso_day(covered->second)) : json(nullptr)},
        {"grain", grain_names[static_cast<std::size_t>(grain_of(s))]},
        {"days", days},
        {"weeks", periods(report_grain::week, "week")},
        {"months", periods(report_grain::month, "month")},
        {"undated", row_json(s.undated)},
        {"before_first_call", row_json(s.before_calls)},
        {"unattributed",
         {{"calls_without_date", s.calls_without_date},
          {"calls_bad_date", s.calls_bad_date},
          {"calls_bad_time", s.calls_bad_time},
          {"unnamed_downloads", s.unnamed_downloads},
          {"unnamed_uploads", s.unnamed_uploads}}},
        {"hours", hours},
        {"weekdays", weekdays},
        {"week_hours", s.week_hours},
        {"speeds", speeds},
        {"local_logons", s.local_logons},
        {"callers", {{"distinct", s.callers.size()}, {"top", top_callers}}},
        {"files",
         {{"distinct", s.files.size()}, {"top_downloads", files(false)}, {"top_uploads", files(true)}}},
        {"transfer_rates", rates},
        {"doors", {{"months", months}, {"undated", doors_json(s.undated_doors)}}},
    };
}

}  // namespace talvor
