#include "display/report_sections.h"

#include <vector>

#include "analysis/date_window.h"
#include "display/report_html.h"
#include "display/report_views.h"
#include "display/svg_chart.h"

namespace talvor {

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
    row_of("Minutes used before the first call", s.before_calls.minutes);
    row_of("\"Minutes used\" lines without a number", s.minutes_unread);
    row_of("Ending lines before the first call", [&] {
        std::uint64_t n = 0;
        for (const std::uint32_t e : s.before_calls.endings) n += e;
        return n;
    }());
    row_of("Bytes downloaded before the first call", s.before_calls.download_bytes);
    row_of("Bytes uploaded before the first call", s.before_calls.upload_bytes);
    row_of("Transfer lines without a byte count", s.transfers_without_bytes);
    out += table(head_row({"What", "Count"}), body);
    return out + "</section>\n";
}

}  // namespace talvor
