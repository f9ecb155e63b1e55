#include "display/report_page.h"

#include "analysis/date_window.h"
#include "display/bulletin.h"
#include "display/bulletin_sinks.h"
#include "display/report_html.h"
#include "display/report_sections.h"
#include "display/report_sort.h"
#include "display/report_style.h"
#include "display/report_views.h"

namespace talvor {

std::string report_page(const call_stats& stats, const report_series& s, const run_facts& facts) {
    const auto covered = days_covered(s);
    const std::string span =
        covered ? " from " + iso_day(covered->first) + " to " + iso_day(covered->second) : std::string();
    // Nothing fetched, no script but the sorting one.
    const std::string policy =
        std::string("default-src 'none'; style-src 'unsafe-inline'; script-src '") + report_sort_script_hash + "'";
    std::string out = html_page_head("Board report" + span, std::string(bulletin_css) + report_css, policy);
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
    out += std::string("<script>") + report_sort_script + "</script>\n";
    out += html_page_foot;
    return out;
}

}  // namespace talvor
