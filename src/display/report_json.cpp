#include "display/report_json.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "analysis/date_window.h"
#include "analysis/report_count.h"
#include "display/text_views.h"

namespace talvor {

namespace {

using json = nlohmann::ordered_json;

json row_json(const day_row& r) {
    return {{"calls", r.calls},         {"new_users", r.new_users}, {"downloads", r.downloads},
            {"uploads", r.uploads},     {"doors", r.doors},         {"messages", r.messages},
            {"bad_returns", r.bad_returns}, {"nodes", r.node_calls}};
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

std::string iso_moment(const call_moment& m) {
    const std::optional<report_day> day = real_day(m);
    if (!day || real_hour(m) < 0) return {};
    return iso_day(*day) + "T" + std::string(m.time.view());
}

json report_json(const report_series& s) {
    const std::map<report_day, std::uint32_t> callers = callers_by_day(s);
    json days = json::array();
    for (const auto& [day, row] : s.days) {
        json d = {{"date", iso_day(day)}};
        const auto found = callers.find(day);
        d["callers"] = found != callers.end() ? found->second : 0;
        d.update(row_json(row));
        days.push_back(d);
    }
    json hours = s.hours;
    json weekdays = json::object();
    for (std::size_t k = 0; k < 7; ++k) weekdays[weekday_names[k]] = s.weekdays[k];

    std::vector<const std::pair<const std::string, std::uint32_t>*> speed_rows;
    for (const auto& row : s.speeds) speed_rows.push_back(&row);
    std::sort(speed_rows.begin(), speed_rows.end(), [](auto* a, auto* b) { return speed_order(a->first, b->first); });
    json speeds = json::array();
    for (const auto* row : speed_rows) speeds.push_back({{"speed", row->first}, {"connects", row->second}});

    json top_callers = json::array();
    for (const auto* row : talvor::top_callers(s, 20)) {
        json nodes = json::array();
        for (int n = 0; n <= node_count; ++n)
            if ((row->second.nodes >> n & 1) != 0) nodes.push_back(n);
        top_callers.push_back({{"name", utf8_of_cp437(row->first)},
                               {"calls", row->second.calls},
                               {"first_call", moment_json(row->second.first)},
                               {"last_call", moment_json(row->second.last)},
                               {"days", row->second.days.size()},
                               {"nodes", nodes}});
    }
    auto files = [&](bool uploads) {
        json list = json::array();
        for (const auto* row : top_files(s, uploads, 20))
            list.push_back({{"name", utf8_of_cp437(row->first)},
                            {uploads ? "uploads" : "downloads", uploads ? row->second.uploads : row->second.downloads}});
        return list;
    };

    json rates = json::object();
    for (std::size_t c = 0; c < report_rate_classes.size(); ++c) {
        json buckets = json::array();
        for (int b = 0; b < rate_buckets; ++b) {
            const auto [from, to] = rate_bucket_bounds(report_rate_classes[c], b);
            buckets.push_back({{"from", from}, {"to", to}, {"samples", s.rates[c][static_cast<std::size_t>(b)]}});
        }
        static constexpr const char* names[] = {"1200", "2400", "9600", "14400"};
        rates[names[c]] = buckets;
    }

    json months = json::array();
    for (const auto& [month, doors] : s.door_months) {
        json m = {{"month", iso_month(month)}};
        m.update(doors_json(doors));
        months.push_back(m);
    }

    return {
        {"first_day", s.days.empty() ? json(nullptr) : json(iso_day(s.days.begin()->first))},
        {"last_day", s.days.empty() ? json(nullptr) : json(iso_day(s.days.rbegin()->first))},
        {"days", days},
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
