/*
 * Writes the sections on transfer rates, doors and the lines that belong to no day. Rates become
 * one chart for each speed class; doors become a table whose columns are months, years or decades,
 * chosen by the span of the dated runs; the last section is a plain list of counters. Each
 * function takes the series as it stands and returns a finished section, so none depends on
 * another having run.
 */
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
    // A class without transfers still gets its heading, with 0, and its chart, so the set of
    // classes on the page does not change from report to report.
    for (const rate_class_view& c : rate_classes(s)) {
        std::vector<chart_bar> bars;
        std::uint64_t samples = 0;
        for (const rate_bucket_view& b : c.buckets) {
            // The class total is summed from the very buckets that are drawn, so heading and bars
            // agree.
            samples += b.samples;
            const std::string from = std::to_string(b.from), to = std::to_string(b.to);
            bars.push_back({from + "-" + to, b.samples, from + " to " + to + " cps: " + std::to_string(b.samples)});
        }
        out += "<h3>" + std::string(c.name) + " bps: " + std::to_string(samples) + " transfers</h3>\n";
        out += svg_row_chart(std::string(c.name) + " bps transfers by rate", bars);
    }
    return out + "</section>\n";
}

// Turned, doors as rows: a column per month, or per year or decade where the months or
// the years are more than twelve, so that the table stays narrow whatever the span and
// however many of the 24 letters ran.
std::string doors_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"doors\">Doors</h2>\n";
    // Both places are tested because runs without a real date are kept apart from the months; with
    // only such runs the table is still written, with one column.
    if (s.door_months.empty() && s.undated_doors == door_month{}) return out + "<p>No door ran.</p>\n</section>\n";
    struct period {
        std::string label;
        door_month doors;
    };
    std::vector<period> periods;
    if (!s.door_months.empty()) {
        // The first and last keys serve as the span, which relies on door_months being ordered by
        // month index.
        const std::int32_t first = s.door_months.begin()->first, last = s.door_months.rbegin()->first;
        // Month indexes are year * 12 + month - 1; a bucket is 1, 12 or 120 of them.
        const std::int32_t years = last / 12 - first / 12 + 1;
        // Up to twelve months keep a column each. A longer span gets a column a year while it
        // touches at most twelve years, and a column a decade beyond that. Indexes 23927 to 23940
        // differ by 13, so their width is 12.
        const std::int32_t width = last - first < 12 ? 1 : years <= 12 ? 12 : 120;
        // Whole division gives the bucket's number: at width 120, index 23927 is in bucket 199,
        // labelled "1990s" as 199 * 10.
        auto bucket_of = [&](std::int32_t month) { return month / width; };
        // Buckets without runs are made too: a quiet period shows as a column of zeros, and the
        // index computed below relies on there being no gaps.
        for (std::int32_t b = bucket_of(first); b <= bucket_of(last); ++b)
            periods.push_back({width == 1    ? iso_month(b)
                               : width == 12 ? std::to_string(b)
                                             : std::to_string(b * 10) + "s",
                               {}});
        for (const auto& [month, d] : s.door_months) {
            // Buckets are numbered from the start of the calendar, columns from 0, so the first
            // bucket is subtracted: 199 becomes column 0 and 200 column 1.
            door_month& sum = periods[static_cast<std::size_t>(bucket_of(month) - bucket_of(first))].doors;
            for (std::size_t k = 0; k < door_letters.size(); ++k) sum.letters[k] += d.letters[k];
            sum.runs += d.runs;
            sum.bad_returns += d.bad_returns;
        }
    }
    // Added after the dated columns are filled, so it stands to their right and is part of the
    // total below.
    if (!(s.undated_doors == door_month{})) periods.push_back({"No real date", s.undated_doors});
    // A single column would only be repeated by a total.
    if (periods.size() > 1) {
        // Summed apart from the list and pushed after the loop, so the total neither counts itself
        // nor grows the vector while it is being walked.
        period total{"All", {}};
        for (const period& p : periods) {
            for (std::size_t k = 0; k < door_letters.size(); ++k) total.doors.letters[k] += p.doors.letters[k];
            total.doors.runs += p.doors.runs;
            total.doors.bad_returns += p.doors.bad_returns;
        }
        periods.push_back(total);
    }
    std::string head = "<tr><th class=\"text\" scope=\"col\">Door</th>";
    for (const period& p : periods) head += "<th scope=\"col\">" + p.label + "</th>";
    head += "</tr>\n";
    std::string body;
    // Walks the same periods as the heading, so each row has a cell under each column; `figure`
    // picks the number to show out of a period's counts.
    auto row_of = [&](const std::string& label, auto figure) {
        body += "<tr><th class=\"text\" scope=\"row\">" + label + "</th>";
        for (const period& p : periods) body += cell(figure(p.doors));
        body += "</tr>\n";
    };
    row_of("Every run", [](const door_month& d) { return d.runs; });
    row_of("Improper returns", [](const door_month& d) { return d.bad_returns; });
    // The letters that ran at all.
    for (std::size_t k = 0; k < door_letters.size(); ++k) {
        bool ran = false;
        // The undated and total columns are scanned as well, so a letter that ran only on undated
        // calls keeps its row.
        for (const period& p : periods) ran = ran || p.doors.letters[k] != 0;
        if (ran) row_of("Door " + std::string(1, door_letters[k]), [k](const door_month& d) { return d.letters[k]; });
    }
    out += table(head, body);
    return out + "</section>\n";
}

std::string unattributed_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"unattributed\">Not on a day</h2>\n"
                      "<p class=\"note\">Lines the series above cannot place, counted here rather than dropped.</p>\n";
    std::string body;
    // The count is taken as 64 bits so that the byte totals fit the same helper as the small
    // counters. Zero rows are written as well, which shows that nothing was left over.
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
    // The lambda is called on the spot, giving the sum of the counts by ending as one figure;
    // which ending each line named is not shown here.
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
