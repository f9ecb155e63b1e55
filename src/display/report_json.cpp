/*
 * Turns the report's series into JSON in two ways that have to agree. report_json builds a tree of
 * ordered_json, whose members keep the order they are added in, from the totals, top lists and
 * glance figures. append_report_rows_json writes the many rows of days, weeks and months straight
 * to text through rows_text. A day_row therefore has two writers, row_json for the tree and
 * rows_text::row for the text, and a member added to one belongs in the other, at the same place.
 */
#include "display/report_json.h"

#include <cmath>
#include <charconv>
#include <cstring>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "analysis/date_window.h"
#include "display/report_glance.h"
#include "display/report_grains.h"
#include "display/report_views.h"

namespace talvor {

namespace {

using json = nlohmann::ordered_json;

// A template, so that it takes a day_row's counters as well as the sums of ending_totals. Counter
// e goes under the key of ending_names[e], so both must keep the same order.
json endings_json(const auto& endings) {
    json out = json::object();
    for (std::size_t e = 0; e < ending_count; ++e) out[ending_names[e].key] = endings[e];
    return out;
}

// The calls by node as the record's calls.nodes has them ("1" to "8"); the calls without
// a node line (node 0) beside them as no_node.
json row_json(const day_row& r) {
    // The keys are strings because JSON has no other kind. The array's index is the node number,
    // with slot 0 for the calls on no node, which is why the loop starts at 1.
    json nodes = json::object();
    for (int n = 1; n <= node_count; ++n) nodes[std::to_string(n)] = r.node_calls[static_cast<std::size_t>(n)];
    // nlohmann reads a list of pairs that each begin with a string as an object, not as an array
    // of arrays.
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

// The rows of the days, weeks and months as the record's text: some 40,000 objects for
// a century of log, which as ordered_json objects cost more to build, write out and free
// than all the rest of the run's outputs. Written as ordered_json's dump(2) would write
// them inside the report member: the row's names (the date, or the period and its days),
// its distinct callers, then row_json's members.
struct rows_text {
    // A reference: rows go straight to the caller's text, which has to outlive this object.
    std::string& out;
    // Set until a row is written. It keeps the comma off the first row, each later row bringing
    // its own in front, and tells end() whether the array stayed empty.
    bool first = true;

    // A row is put together here and added to `out` whole: a few hundred bytes.
    struct row_buffer {
        char text[4096];  // some 1,500 bytes at most: 32 members of at most 20 digits, 3 short names
        // The bytes of text in use, and so the place where the next part goes. There is no closing
        // zero; the row is taken by its size.
        std::size_t size = 0;
        // The room left is not tested here: the bound given at text is what keeps a row inside it.
        // Whoever adds a member or a longer name has to count it there.
        void put(std::string_view part) {
            std::memcpy(text + size, part.data(), part.size());
            size += part.size();
        }
        // to_chars returns the place after the last digit and writes no closing zero, so the
        // distance from text is the new size.
        void put(std::uint64_t n) { size = static_cast<std::size_t>(std::to_chars(text + size, text + sizeof text, n).ptr - text); }
        // Ends with a comma, so it serves for members that have another after them; the last one
        // of a row is written by hand. The eight spaces are the indent of a row's members: the
        // report's members stand at four, its rows at six.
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
            // Cut at 10 characters, so that the names keep to the length the buffer's size is
            // reckoned with. A date such as 1993-10-04 just fits.
            b.put(std::string_view(value).substr(0, 10));
            b.put("\",\n");
        }
        // The distinct callers are not part of day_row, so they come as an argument. From the
        // calls on, keys and order are those of row_json.
        b.member("callers", callers);
        b.member("calls", r.calls);
        b.member("new_users", r.new_users);
        b.member("downloads", r.downloads);
        b.member("uploads", r.uploads);
        b.member("doors", r.doors);
        b.member("messages", r.messages);
        b.member("bad_returns", r.bad_returns);
        b.put("        \"nodes\": {");
        for (int n = 1; n <= node_count; ++n) {
            // The comma goes before each entry but the first, since JSON allows none after the
            // last. The indent is ten spaces here, one level deeper than the row's members.
            b.put(n == 1 ? "\n          \"" : ",\n          \"");
            b.put(std::uint64_t(n));
            b.put("\": ");
            b.put(std::uint64_t{r.node_calls[static_cast<std::size_t>(n)]});
        }
        b.put("\n        },\n");
        b.member("no_node", r.node_calls[0]);
        b.member("minutes", r.minutes);
        b.put("        \"endings\": {");
        for (std::size_t e = 0; e < ending_count; ++e) {
            b.put(e == 0 ? "\n          \"" : ",\n          \"");
            b.put(ending_names[e].key);
            b.put("\": ");
            b.put(std::uint64_t{r.endings[e]});
        }
        b.put("\n        },\n");
        b.member("download_bytes", r.download_bytes);
        // The last member, written without member() because no comma may follow it.
        b.put("        \"upload_bytes\": ");
        b.put(r.upload_bytes);
        b.put("\n      }");
        out.append(b.text, b.size);
    }
    // The array's end: "[]" where it has no row.
    void end() { out += first ? "]" : "\n    ]"; }
};

}  // namespace

// Where the report covers no day nothing is reserved, and weeks and months are still written, as
// empty arrays, so a reader finds the members in either case.
void append_report_rows_json(std::string& out, const report_series& s) {
    // Some 800 bytes a day and a tenth of that again for its weeks and months: the text
    // grows once, not by doubling through tens of MB.
    if (const auto covered = days_covered(s))
        out.reserve(out.size() + 900 * static_cast<std::size_t>(std::int64_t{covered->second} - covered->first + 1));
    out += ",\n    \"days\": [";
    {
        rows_text days{out};
        for (const day_view& day : every_day(s)) days.row({{"date", iso_day(day.day)}}, day.callers, *day.row);
        days.end();
    }
    // Writes one array: key is its name in the report, name the member that holds each period's
    // own name.
    auto periods = [&](report_grain g, const char* key, const char* name) {
        out += ",\n    \"";
        out += key;
        out += "\": [";
        rows_text rows{out};
        // A period cut short keeps its full name, as period_name works from any day in it. A
        // report that begins on Wednesday 1993-10-06 has a first week named 1993-W40, with
        // first_day 1993-10-06 and, if it runs that far, last_day 1993-10-10.
        for (const period_view& p : every_period(s, g))
            rows.row({{name, period_name(g, p.first)}, {"first_day", iso_day(p.first)}, {"last_day", iso_day(p.last)}},
                     p.callers, p.row);
        rows.end();
    };
    periods(report_grain::week, "weeks", "week");
    periods(report_grain::month, "months", "month");
}

namespace {

// The date and time are given as the log has them, and iso is null where iso_moment has no text
// for them, so an unreadable moment is still shown. The conversion from code page 437 matters: by
// default nlohmann's dump throws on text that is not UTF-8.
json moment_json(const call_moment& m) {
    const std::string iso = iso_moment(m);
    return {{"date", utf8_of_cp437(m.date.view())},
            {"time", utf8_of_cp437(m.time.view())},
            {"iso", iso.empty() ? json(nullptr) : json(iso)}};
}

// Counter k belongs to the letter door_letters[k], which becomes a key of one character.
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
    // Indexed by the value of report_grain, so the names must stand in the order of its
    // enumerators.
    static constexpr const char* grain_names[] = {"day", "week", "month", "year"};
    json hours = s.hours;
    json weekdays = json::object();
    for (std::size_t k = 0; k < 7; ++k) weekdays[weekday_names[k]] = s.weekdays[k];
    json weekday_days = json::object(), weekday_averages = json::object();
    // The local of the same name hides the function, hence the talvor:: in front; top_minutes and
    // top_callers below need it for the same reason.
    for (const weekday_view& d : talvor::weekday_averages(s)) {
        weekday_days[d.name] = d.days;
        weekday_averages[d.name] = ratio(d.per_day);
    }
    // Nodes 1 to 8, and the calls without a node line beside them as no_node.
    json nodes = json::array(), no_node;
    for (const node_view& n : node_totals(s)) {
        // The 24 hours of this node alone. It hides the outer hours, those of the whole report,
        // which the returned object uses.
        json hours = json::array();
        for (std::size_t h = 0; h < 24; ++h)
            hours.push_back({{"calls", s.node_hour_calls[n.node][h]}, {"minutes", s.node_hour_minutes[n.node][h]}});
        json one = {{"calls", n.calls}, {"minutes", n.minutes}, {"hours", hours}};
        // Slot 0 is kept out of the array and becomes a member of its own, without a node number.
        // If node_totals gave no such entry, no_node would stay null.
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
        // Node 0 is left out of the list; the lowest bit of the caller's mask says instead, as
        // no_node, whether the caller had calls on no node.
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
    // One list for either direction: the flag picks the files, the counter and the name of the
    // member that holds it.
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
        // Adds the door counts to the month's own object, after month, so that a month has the
        // same members as the undated doors plus its name.
        m.update(doors_json(doors));
        months.push_back(m);
    }

    // Members come out in the order written here. What the report lacks, such as a title, a first
    // call or a busiest day, is null and not left out, so the set of members stays the same. Both
    // arms of each choice are made json because a conditional needs one type.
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
        {"grain", grain_names[static_cast<std::size_t>(grain_of(s))]},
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
