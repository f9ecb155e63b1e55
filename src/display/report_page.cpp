/*
 * Puts the report together as one HTML page, from top to bottom in a single string. report_page
 * writes the head with its content policy, then the heading, the bulletin, the glance cards, the
 * other sections and the sorting script. The bulletin is drawn from the call statistics, the rest
 * from the series and the run's facts. Text from the run's facts passes through xml_text before it
 * goes into the body.
 */
#include "display/report_page.h"

#include "analysis/date_window.h"
#include "display/bulletin.h"
#include "display/bulletin_sinks.h"
#include "display/report_glance.h"
#include "display/report_html.h"
#include "display/report_sections.h"
#include "display/report_sort.h"
#include "display/report_style.h"
#include "display/report_views.h"

namespace talvor {

namespace {

// The heading: the board's name, the window asked for, the first and last call.
std::string heading(const report_series& s, const run_facts& facts) {
    // Without a title "Board report" is the heading itself, and the line below then leaves it out.
    const std::string name = facts.title.empty() ? "Board report" : xml_text(facts.title);
    std::string out = "<h1>" + name + "</h1>\n<p class=\"covers\">" +
                      (facts.title.empty() ? "" : "Board report, ") + "covering " + xml_text(window_words(facts.dates));
    const first_and_last calls = first_and_last_call(s);
    // when() gives text that is already escaped, so it is added as it is.
    if (calls.first && calls.last)
        out += ": first call " + when(*calls.first) + ", last call " + when(*calls.last);
    else
        out += ": no call with a \" called at \" line";
    return out + ".</p>\n";
}

// Value and label go in unescaped, so a caller must pass text without markup characters; numbers,
// dates and fixed words are what it gets here.
std::string card(const std::string& value, const std::string& label) {
    return "<li><b>" + value + "</b>" + label + "</li>\n";
}
std::string card(std::uint64_t n, const std::string& label) { return card(std::to_string(n), label); }

std::string glance_section(const report_series& s) {
    const report_glance g = glance_of(s);
    std::string out = "<section>\n<h2 id=\"glance\">At a glance</h2>\n<p class=\"note\">";
    if (g.period)
        out += "Over the " + std::to_string(g.period_days) + (g.period_days == 1 ? " day" : " days") + " from " +
               iso_day(g.period->first) + " to " + iso_day(g.period->second) + ".";
    else
        out += "No call with a real date: no period.";
    out += "</p>\n<ul class=\"cards\">\n";
    out += card(g.calls, "calls") + card(decimal(g.calls_per_day, 1), "calls per day on average");
    out += g.busiest_day
               ? card(iso_day(*g.busiest_day), "busiest day: " + std::to_string(g.busiest_day_calls) + " calls")
               : card("none", "busiest day");
    // A negative hour means there is no busiest one. Hour 7 is padded and shown as 07:00-07:59.
    if (g.busiest_hour >= 0) {
        std::string hour(g.busiest_hour < 10 ? "0" : "");
        hour += std::to_string(g.busiest_hour);
        out += card(hour + ":00-" + hour + ":59", "busiest hour: " + std::to_string(g.busiest_hour_calls) + " calls");
    } else {
        out += card("none", "busiest hour");
    }
    // local_share is a fraction: 0.125 becomes 12.5%. The totals from total_of include calls
    // without a real date and lines before the first call, so they can exceed the sum over the
    // days.
    out += card(g.new_users, "new users") +
           card(decimal(g.local_share * 100, 1) + "%", "local logons (" + std::to_string(g.local_logons) + ")") +
           card(s.days.size(), "days with calls") + card(s.callers.size(), "distinct callers") +
           card(g.minutes, "minutes used") + card(total_of(s, &day_row::downloads), "downloads") +
           card(total_of(s, &day_row::uploads), "uploads") + card(total_of(s, &day_row::doors), "doors run") +
           card(total_of(s, &day_row::messages), "messages");
    return out + "</ul>\n</section>\n";
}

}  // namespace

std::string report_page(const call_stats& stats, const report_series& s, const run_facts& facts) {
    // The title: the board's name, the window asked for, and the days the report covers.
    const auto covered = days_covered(s);
    const std::string title = (facts.title.empty() ? std::string("Board report") : facts.title) + ": " +
                              window_words(facts.dates) +
                              (covered ? ", " + iso_day(covered->first) + " to " + iso_day(covered->second) : "");
    // Nothing fetched, no script but the sorting one.
    const std::string policy =
        std::string("default-src 'none'; style-src 'unsafe-inline'; script-src '") + report_sort_script_hash + "'";
    std::string out = html_page_head_utf8(title, std::string(bulletin_css) + report_css, policy);
    out += "<main>\n" + heading(s, facts);
    out += "<section class=\"bulletin\">\n<h2 id=\"bulletin\">Bulletin</h2>\n<div class=\"wide\">" +
           html_bulletin_block(compose_bulletin(stats)) + "</div>\n</section>\n";
    out += glance_section(s);
    // The order of this sum is the order on the page. Each call returns a whole section and takes
    // the series as const, so sections can be moved without touching the others.
    out += days_section(s) + months_compared_section(s) + hours_section(s) + speeds_section(s) + callers_section(s) + files_section(s) +
           rates_section(s) + doors_section(s) + minutes_section(s) + endings_section(s) + bytes_section(s) +
           nodes_section(s) + unattributed_section(s);
    out += "</main>\n<footer>Made by talvor " + xml_text(facts.version) + " at " + xml_text(facts.generated_at) +
           ".</footer>\n";
    // The script looks for its tables as soon as it runs, so it has to follow the sections.
    // Nothing may be added between the tags: the policy names the script by the hash of its exact
    // text, and with one more line break a browser would refuse it, leaving the tables unsortable.
    out += std::string("<script>") + report_sort_script + "</script>\n";
    out += html_page_foot;
    return out;
}

}  // namespace talvor
