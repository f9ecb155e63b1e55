#include "display/report_json.h"

#include <charconv>
#include <cstring>
#include <initializer_list>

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

// The rows of the days, weeks and months as the record's text: some 40,000 objects for
// a century of log, which as ordered_json objects cost more to build, write out and free
// than all the rest of the run's outputs. Written as ordered_json's dump(2) would write
// them inside the report member: the row's names (the date, or the period and its days),
// its distinct callers, then row_json's members.
struct rows_text {
    std::string& out;
    bool first = true;

    // A row is put together here and added to `out` whole: a few hundred bytes.
    struct row_buffer {
        char text[1024];
        std::size_t size = 0;
        void put(std::string_view part) {
            std::memcpy(text + size, part.data(), part.size());
            size += part.size();
        }
        void put(std::uint64_t n) { size = static_cast<std::size_t>(std::to_chars(text + size, text + sizeof text, n).ptr - text); }
        void member(std::string_view key, std::uint64_t n) {
            put("        \"");
            put(key);
            put("\": ");
            put(n);
            put(",\n");
        }
    };

    // One row; `names` are ASCII names and dates (of at most 10 characters), written as
    // they are.
    void row(std::initializer_list<std::pair<std::string_view, std::string>> names, std::uint32_t callers,
             const day_row& r) {
        row_buffer b;
        b.put(first ? "\n      {\n" : ",\n      {\n");
        first = false;
        for (const auto& [key, value] : names) {
            b.put("        \"");
            b.put(key);
            b.put("\": \"");
            b.put(std::string_view(value).substr(0, 10));
            b.put("\",\n");
        }
        b.member("callers", callers);
        b.member("calls", r.calls);
        b.member("new_users", r.new_users);
        b.member("downloads", r.downloads);
        b.member("uploads", r.uploads);
        b.member("doors", r.doors);
        b.member("messages", r.messages);
        b.member("bad_returns", r.bad_returns);
        b.put("        \"nodes\": [");
        for (std::size_t n = 0; n < r.node_calls.size(); ++n) {
            b.put(n == 0 ? "\n          " : ",\n          ");
            b.put(std::uint64_t{r.node_calls[n]});
        }
        b.put("\n        ]\n      }");
        out.append(b.text, b.size);
    }
    // The array's end: "[]" where it has no row.
    void end() { out += first ? "]" : "\n    ]"; }
};

}  // namespace

void append_report_rows_json(std::string& out, const report_series& s) {
    // Some 420 bytes a day and a tenth of that again for its weeks and months: the text
    // grows once, not by doubling through tens of MB.
    if (const auto covered = days_covered(s))
        out.reserve(out.size() + 470 * static_cast<std::size_t>(std::int64_t{covered->second} - covered->first + 1));
    out += ",\n    \"days\": [";
    {
        rows_text days{out};
        for (const day_view& day : every_day(s)) days.row({{"date", iso_day(day.day)}}, day.callers, *day.row);
        days.end();
    }
    auto periods = [&](report_grain g, const char* key, const char* name) {
        out += ",\n    \"";
        out += key;
        out += "\": [";
        rows_text rows{out};
        for (const period_view& p : every_period(s, g))
            rows.row({{name, period_name(g, p.first)}, {"first_day", iso_day(p.first)}, {"last_day", iso_day(p.last)}},
                     p.callers, p.row);
        rows.end();
    };
    periods(report_grain::week, "weeks", "week");
    periods(report_grain::month, "months", "month");
}

namespace {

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
