#include "display/report_page.h"

#include <vector>

#include "analysis/date_window.h"
#include "display/bulletin.h"
#include "display/bulletin_sinks.h"
#include "display/report_views.h"
#include "display/svg_chart.h"

namespace talvor {

namespace {

// Text contrast: #1a1a1a on white 17:1, #555 on white and on the heading rows over 6:1;
// rules and bars are not text. The bulletin keeps its colours on black, but for its blue,
// lightened from 4.1:1 to 5.9:1.
constexpr const char* page_css =
    "body { font-family: system-ui, sans-serif; color: #1a1a1a; background: #fff; max-width: 60em;\n"
    "  margin: 0 auto; padding: 0.8em; line-height: 1.4; }\n"
    "h1 { font-size: 1.5em; margin: 0.2em 0 0.6em; }\n"
    "h2 { font-size: 1.2em; margin: 1.4em 0 0.4em; border-bottom: 1px solid #888; }\n"
    "h3 { font-size: 1em; margin: 1em 0 0.3em; }\n"
    "p.note { color: #555; margin: 0.3em 0; }\n"
    ".wide { overflow-x: auto; }\n"
    ".bulletin pre.talvor { font-size: clamp(6px, 1.85vw, 15px); }\n"
    ".cards { display: flex; flex-wrap: wrap; gap: 0.5em; padding: 0; list-style: none; }\n"
    ".cards li { border: 1px solid #888; border-radius: 4px; padding: 0.3em 0.8em; min-width: 7em; }\n"
    ".cards b { display: block; font-size: 1.4em; }\n"
    "svg { display: block; width: 100%; height: auto; max-width: 720px; }\n"
    "table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: 0.3em 0; }\n"
    "th, td { padding: 0.15em 0.5em; border-bottom: 1px solid #ccc; text-align: right; }\n"
    "th { background: #eef1f5; }\n"
    "th.text, td.text { text-align: left; }\n"
    "td.text { white-space: nowrap; }\n"
    "footer { margin-top: 2em; color: #555; font-size: 0.9em; }\n"
    ".bulletin pre.talvor .blue { color: #77f; }\n"
    "@media print { body { max-width: none; } .wide { overflow: visible; } section { break-inside: avoid; }\n"
    "  .wide table { font-size: 7pt; } .wide th, .wide td { padding: 0 0.3em; } }\n";

// Log text (code page 437) for the page: UTF-8, escaped.
std::string log_text(std::string_view cp437) {
    std::string out;
    append_html_text(out, cp437);
    return out;
}

std::string cell(std::uint64_t n) { return "<td>" + std::to_string(n) + "</td>"; }
std::string text_cell(std::string_view html) { return "<td class=\"text\">" + std::string(html) + "</td>"; }

// A heading row: the first column's text, the rest numbers.
std::string head_row(std::initializer_list<const char*> names) {
    std::string out = "<tr>";
    bool first = true;
    for (const char* name : names) {
        out += std::string(first ? "<th class=\"text\" scope=\"col\">" : "<th scope=\"col\">") + name + "</th>";
        first = false;
    }
    return out + "</tr>\n";
}

std::string table(std::string_view head, std::string_view body) {
    return "<div class=\"wide\"><table>\n<thead>" + std::string(head) + "</thead>\n<tbody>\n" + std::string(body) +
           "</tbody>\n</table></div>\n";
}

std::string when(const call_moment& m) {
    const std::string iso = iso_moment(m);
    return !iso.empty() ? iso.substr(0, 10) + " " + iso.substr(11) : log_text(m.date.view()) + " " + log_text(m.time.view());
}

std::uint64_t total_of(const report_series& s, std::uint32_t day_row::*field) {
    std::uint64_t total = 0;
    for (const auto& [day, row] : s.days) total += row.*field;
    return total + s.undated.*field + s.before_calls.*field;
}

std::string days_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"days\">Day by day</h2>\n";
    if (s.days.empty()) return out + "<p>No call with a real date.</p>\n</section>\n";
    std::vector<chart_bar> calls, transfers;
    const std::vector<day_view> days = every_day(s);
    for (const day_view& day : days) {
        const std::string iso = iso_day(day.day);
        calls.push_back({iso.substr(5), day.row->calls, iso + ": " + std::to_string(day.row->calls) + " calls"});
        transfers.push_back(
            {iso.substr(5), day.row->downloads, iso + ": " + std::to_string(day.row->downloads) + " downloads"});
    }
    out += "<h3>Calls per day</h3>\n" + svg_bar_chart("Calls per day", calls);
    out += "<h3>Downloads per day</h3>\n" + svg_bar_chart("Downloads per day", transfers);
    std::string head = "<tr><th class=\"text\" scope=\"col\">Day</th><th scope=\"col\">Calls</th>"
                       "<th scope=\"col\">Callers</th><th scope=\"col\">New users</th><th scope=\"col\">Downloads</th>"
                       "<th scope=\"col\">Uploads</th><th scope=\"col\">Doors</th><th scope=\"col\">Messages</th>";
    for (int n = 1; n <= node_count; ++n) head += "<th scope=\"col\">Node " + std::to_string(n) + "</th>";
    head += "<th scope=\"col\">No node</th></tr>\n";
    std::string body;
    auto row_of = [&](std::string_view label, const day_row& r, std::uint32_t distinct, bool known) {
        body += "<tr>" + text_cell(label) + cell(r.calls) + (known ? cell(distinct) : std::string("<td></td>")) +
                cell(r.new_users) + cell(r.downloads) + cell(r.uploads) + cell(r.doors) + cell(r.messages);
        for (int n = 1; n <= node_count; ++n) body += cell(r.node_calls[static_cast<std::size_t>(n)]);
        body += cell(r.node_calls[0]) + "</tr>\n";
    };
    for (const day_view& day : days) row_of(iso_day(day.day), *day.row, day.callers, true);
    if (s.undated.calls != 0 || !(s.undated == day_row{})) row_of("No real date", s.undated, 0, false);
    if (!(s.before_calls == day_row{})) row_of("Before the first call", s.before_calls, 0, false);
    out += "<h3>Every day</h3>\n" + table(head, body);
    return out + "</section>\n";
}

std::string hours_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"hours\">When the board is busy</h2>\n";
    std::vector<chart_bar> hours, weekdays;
    for (std::size_t h = 0; h < 24; ++h) {
        std::string label(h < 10 ? "0" : "");
        label += std::to_string(h);
        hours.push_back({label, s.hours[h], label + ":00-" + label + ":59: " + std::to_string(s.hours[h]) + " calls"});
    }
    for (std::size_t d = 0; d < 7; ++d)
        weekdays.push_back({std::string(weekday_names[d]).substr(0, 3), s.weekdays[d],
                            std::string(weekday_names[d]) + ": " + std::to_string(s.weekdays[d]) + " calls"});
    out += "<h3>Calls by hour of day</h3>\n" + svg_bar_chart("Calls by hour of day", hours);
    out += "<h3>Calls by weekday</h3>\n" + svg_bar_chart("Calls by weekday", weekdays);
    std::vector<std::string> rows, columns;
    std::vector<std::vector<std::uint32_t>> values;
    for (std::size_t d = 0; d < 7; ++d) {
        rows.emplace_back(weekday_names[d]);
        values.emplace_back(s.week_hours[d].begin(), s.week_hours[d].end());
    }
    for (int h = 0; h < 24; ++h) columns.push_back(std::to_string(h));
    out += "<h3>Calls by weekday and hour</h3>\n<div class=\"wide\">" +
           svg_heat_map("Calls by weekday and hour", rows, columns, values) + "</div>\n";
    return out + "</section>\n";
}

std::string speeds_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"speeds\">Connect speeds</h2>\n";
    std::vector<chart_bar> bars;
    for (const speed_connects* row : sorted_speeds(s)) bars.push_back({row->first + " bps", row->second, {}});
    bars.push_back({"local", s.local_logons, "local logons: " + std::to_string(s.local_logons)});
    out += svg_row_chart("Connects by speed", bars);
    return out + "</section>\n";
}

std::string callers_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"callers\">Callers</h2>\n<p>" + std::to_string(s.callers.size()) +
                      " distinct callers; the " + std::to_string(top_list_size) + " who called most:</p>\n";
    std::string body;
    for (const auto* caller : top_callers(s, top_list_size)) {
        const caller_row& r = caller->second;
        body += "<tr>" + text_cell(log_text(caller->first)) + cell(r.calls) + cell(r.days.size()) +
                text_cell(when(r.first)) + text_cell(when(r.last)) + text_cell(nodes_text(r.nodes, "none")) + "</tr>\n";
    }
    out += table("<tr><th class=\"text\" scope=\"col\">Name</th><th scope=\"col\">Calls</th><th scope=\"col\">Days</th>"
                 "<th class=\"text\" scope=\"col\">First call</th><th class=\"text\" scope=\"col\">Last call</th>"
                 "<th class=\"text\" scope=\"col\">Nodes</th></tr>\n",
                 body);
    return out + "</section>\n";
}

std::string files_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"files\">Files</h2>\n<p>" + std::to_string(s.files.size()) +
                      " distinct files taken or brought.</p>\n";
    for (const bool uploads : {false, true}) {
        std::string body;
        for (const auto* file : top_files(s, uploads, top_list_size))
            body += "<tr>" + text_cell(log_text(file->first)) +
                    cell(uploads ? file->second.uploads : file->second.downloads) + "</tr>\n";
        out += uploads ? "<h3>Most uploaded</h3>\n" : "<h3>Most downloaded</h3>\n";
        out += body.empty() ? "<p>None.</p>\n"
                            : table(uploads ? head_row({"File", "Uploads"}) : head_row({"File", "Downloads"}), body);
    }
    return out + "</section>\n";
}

std::string rates_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"rates\">Transfer rates</h2>\n"
                      "<p class=\"note\">Characters per second of the transfers the bulletin's averages take, "
                      "by the speed of the connect before them.</p>\n";
    for (const rate_class_view& c : rate_classes(s)) {
        std::vector<chart_bar> bars;
        std::uint64_t samples = 0;
        for (const rate_bucket_view& b : c.buckets) {
            samples += b.samples;
            const std::string from = std::to_string(b.from), to = std::to_string(b.to);
            bars.push_back({from + "-" + to, b.samples, from + " to " + to + " cps: " + std::to_string(b.samples)});
        }
        out += "<h3>" + std::string(c.name) + " bps: " + std::to_string(samples) + " transfers</h3>\n";
        out += svg_row_chart(std::string(c.name) + " bps transfers by rate", bars);
    }
    return out + "</section>\n";
}

std::string doors_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"doors\">Doors</h2>\n";
    // The letters that ran at all, as columns.
    std::vector<std::size_t> letters;
    for (std::size_t k = 0; k < door_letters.size(); ++k) {
        bool ran = s.undated_doors.letters[k] != 0;
        for (const auto& [month, d] : s.door_months) ran = ran || d.letters[k] != 0;
        if (ran) letters.push_back(k);
    }
    std::string head = "<tr><th class=\"text\" scope=\"col\">Month</th><th scope=\"col\">Runs</th>"
                       "<th scope=\"col\">Improper returns</th>";
    for (std::size_t k : letters) head += "<th scope=\"col\">" + std::string(1, door_letters[k]) + "</th>";
    head += "</tr>\n";
    std::string body;
    auto row_of = [&](std::string_view label, const door_month& d) {
        body += "<tr>" + text_cell(label) + cell(d.runs) + cell(d.bad_returns);
        for (std::size_t k : letters) body += cell(d.letters[k]);
        body += "</tr>\n";
    };
    for (const auto& [month, d] : s.door_months) row_of(iso_month(month), d);
    if (!(s.undated_doors == door_month{})) row_of("No real date", s.undated_doors);
    out += body.empty() ? "<p>No door ran.</p>\n" : table(head, body);
    return out + "</section>\n";
}

std::string unattributed_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"unattributed\">Not on a day</h2>\n"
                      "<p class=\"note\">Lines the series above cannot place, counted here rather than dropped.</p>\n";
    std::string body;
    auto row_of = [&](const char* what, std::uint64_t n) { body += "<tr>" + text_cell(what) + cell(n) + "</tr>\n"; };
    row_of("Calls without a \" called at \" line", s.calls_without_date);
    row_of("Calls whose date is no real date", s.calls_bad_date);
    row_of("Calls whose time is no real time", s.calls_bad_time);
    row_of("Downloads before the first call", s.before_calls.downloads);
    row_of("Uploads before the first call", s.before_calls.uploads);
    row_of("Doors run before the first call", s.before_calls.doors);
    row_of("Messages before the first call", s.before_calls.messages);
    row_of("New users before the first call", s.before_calls.new_users);
    row_of("Downloads without a file name", s.unnamed_downloads);
    row_of("Uploads without a file name", s.unnamed_uploads);
    out += table(head_row({"What", "Count"}), body);
    return out + "</section>\n";
}

}  // namespace

std::string report_page(const call_stats& stats, const report_series& s, const run_facts& facts) {
    const auto covered = days_covered(s);
    const std::string span =
        covered ? " from " + iso_day(covered->first) + " to " + iso_day(covered->second) : std::string();
    std::string out = html_page_head("Board report" + span, std::string(bulletin_css) + page_css, /*fits_phones=*/true);
    out += "<main>\n";
    out += "<h1>Board report" + span + "</h1>\n";
    out += "<section class=\"bulletin\">\n<h2 id=\"bulletin\">Bulletin</h2>\n<div class=\"wide\">" +
           html_bulletin_block(compose_bulletin(stats)) + "</div>\n</section>\n";

    std::uint64_t calls = 0;
    for (const auto& [day, row] : s.days) calls += row.calls;
    calls += s.undated.calls;
    auto card = [](const std::string& label, std::uint64_t n) {
        return "<li><b>" + std::to_string(n) + "</b>" + label + "</li>\n";
    };
    out += "<section>\n<h2 id=\"glance\">At a glance</h2>\n<ul class=\"cards\">\n" + card("days with calls", s.days.size()) +
           card("calls", calls) + card("distinct callers", s.callers.size()) +
           card("new users", total_of(s, &day_row::new_users)) + card("downloads", total_of(s, &day_row::downloads)) +
           card("uploads", total_of(s, &day_row::uploads)) + card("doors run", total_of(s, &day_row::doors)) +
           card("messages", total_of(s, &day_row::messages)) + "</ul>\n</section>\n";
    out += days_section(s) + hours_section(s) + speeds_section(s) + callers_section(s) + files_section(s) +
           rates_section(s) + doors_section(s) + unattributed_section(s);
    out += "</main>\n<footer>Made by talvor " + xml_text(facts.version) + " at " + xml_text(facts.generated_at) +
           ".</footer>\n";
    out += html_page_foot;
    return out;
}

}  // namespace talvor
