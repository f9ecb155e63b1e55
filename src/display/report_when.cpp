/*
 * Writes the sections that place calls in time: one by day, week, month or year, and one by hour
 * and weekday. For the first, a grain is chosen from the series, the periods of that grain feed
 * three bar charts, and a table of days or months follows. The helpers turn a period into a label,
 * a tooltip and a calendar number by which labels can be thinned. The hour section reads its
 * counts straight from the series and needs nothing from the first.
 */
#include "display/report_sections.h"

#include <span>
#include <vector>

#include "analysis/date_window.h"
#include "display/report_glance.h"
#include "display/heat_table.h"
#include "display/report_grains.h"
#include "display/report_html.h"
#include "display/report_views.h"
#include "display/svg_chart.h"

namespace talvor {

namespace {

// The wording that changes with the grain, kept together so that headings, chart titles and the
// table's first column agree.
struct grain_words {
    const char* heading;  // of the section
    const char* per;      // "Calls per day"
    const char* column;   // the first column of its table
};
// Indexed by the numeric value of report_grain, so the entries must stay in the order of its
// values.
constexpr grain_words words_of[] = {
    {"Day by day", "day", "Day"}, {"Week by week", "week", "Week"},
    {"Month by month", "month", "Month"}, {"Year by year", "year", "Year"}};

// Where a bar stands in its calendar, so that the labels left where not all fit fall on
// round places (Mondays, quarters, whole decades), and the steps to thin them by.
std::int64_t ordinal_of(report_grain g, report_day first) {
    switch (g) {
        // The shift makes day number 4, a Monday, 7 and the next Monday, day 11, 14. It is done in
        // 64 bits, so adding 3 cannot overflow.
        case report_grain::day: return std::int64_t{first} + 3;  // a multiple of 7 on Mondays
        // Taken from the week's own Monday, as the report may begin in midweek. The Mondays 4 and
        // 11 give 1 and 2, so neighbouring weeks have neighbouring numbers.
        case report_grain::week: return (std::int64_t{period_start(g, first)} + 3) / 7;
        // A month index is year * 12 + month - 1, so multiples of 3 begin quarters and multiples
        // of 12 are Januaries.
        case report_grain::month: return month_index(first);
        case report_grain::year: return year_of(first);
    }
    return 0;
}
// From 7 up the steps are whole weeks, so labels thinned that far stand on Mondays.
constexpr int day_steps[] = {1, 2, 7, 14, 28};
constexpr int week_steps[] = {1, 2, 4, 13, 26, 52};
// From 12 up the steps are whole years, which keeps the remaining labels on January.
constexpr int month_steps[] = {1, 2, 3, 6, 12, 24, 60, 120};
constexpr int year_steps[] = {1, 2, 5, 10, 20, 50, 100};
// The span only refers to the arrays above; returning it is sound because they last as long as the
// program.
std::span<const int> steps_of(report_grain g) {
    switch (g) {
        case report_grain::day: return day_steps;
        case report_grain::week: return week_steps;
        case report_grain::month: return month_steps;
        case report_grain::year: return year_steps;
    }
    return {};
}

// A bar's label: its first day, or its month or year, with the year wherever the report
// covers more than one year.
std::string label_of(report_grain g, const period_view& p, bool years) {
    switch (g) {
        case report_grain::day:
        // Position 5 is just past "YYYY-", so within one year 1995-03-07 is cut to "03-07".
        case report_grain::week: return years ? iso_day(p.first) : iso_day(p.first).substr(5);
        case report_grain::month:
        case report_grain::year: return period_name(g, p.first);
    }
    return {};
}

// The period as its tooltip names it: the days it holds where they are not the whole of
// its name (a week, or a month or year cut short by the report's first or last day).
std::string title_of(report_grain g, const period_view& p) {
    std::string name = period_name(g, p.first);
    // A period is whole when it begins on its calendar start and the day after its last is the
    // start of the next. A month whose data begin on the 10th fails the first test and gets its
    // dates added.
    const bool whole = period_start(g, p.first) == p.first && next_period_start(g, p.first) == p.last + 1;
    if (g == report_grain::week || (g != report_grain::day && !whole))
        name += " (" + iso_day(p.first) + " to " + iso_day(p.last) + ")";
    return name;
}

}  // namespace

std::string days_section(const report_series& s) {
    const report_grain g = grain_of(s);
    const grain_words& words = words_of[static_cast<std::size_t>(g)];
    std::string out = std::string("<section>\n<h2 id=\"days\">") + words.heading + "</h2>\n";
    // The return must stay ahead of the code below, which reads the first and the last period and
    // so needs at least one.
    if (s.days.empty()) return out + "<p>No call with a real date.</p>\n</section>\n";
    const std::vector<period_view> periods = every_period(s, g);
    // Compares the two ends of the whole report, so either each label of a day or week carries its
    // year or none does.
    const bool years = year_of(periods.front().first) != year_of(periods.back().last);
    std::vector<chart_bar> calls, transfers, minutes;
    for (const period_view& p : periods) {
        const std::string label = label_of(g, p, years), title = title_of(g, p);
        // The three charts get the same number for the same period, so the round places at which
        // labels may stay are the same in each.
        const std::int64_t ordinal = ordinal_of(g, p.first);
        calls.push_back({label, p.row.calls, title + ": " + std::to_string(p.row.calls) + " calls", ordinal});
        // Only downloads go into this chart, whatever the vector's name; uploads appear in the
        // table below.
        transfers.push_back(
            {label, p.row.downloads, title + ": " + std::to_string(p.row.downloads) + " downloads", ordinal});
        minutes.push_back({label, p.row.minutes, title + ": " + std::to_string(p.row.minutes) + " minutes", ordinal});
    }
    const std::string per = words.per;
    out += "<h3>Calls per " + per + "</h3>\n" + svg_bar_chart("Calls per " + per, calls, steps_of(g));
    out += "<h3>Downloads per " + per + "</h3>\n" + svg_bar_chart("Downloads per " + per, transfers, steps_of(g));
    out += "<h3>Minutes used per " + per + "</h3>\n" + svg_bar_chart("Minutes used per " + per, minutes, steps_of(g));
    if (g == report_grain::week)
        out += "<p class=\"note\">Weeks run from Monday to Sunday; the first and the last hold only the days the "
               "report covers.</p>\n";

    // The days themselves while they are few; past three months, the months.
    const report_grain rows = g == report_grain::day ? report_grain::day : report_grain::month;
    // The table's wording follows the grain of its rows, which differs from that of the charts
    // when those are by week or year.
    const grain_words& row_words = words_of[static_cast<std::size_t>(rows)];
    std::string head = std::string("<tr><th class=\"text\" scope=\"col\">") + row_words.column +
                       "</th><th scope=\"col\">Calls</th>"
                       "<th scope=\"col\">Callers</th><th scope=\"col\">New users</th><th scope=\"col\">Downloads</th>"
                       "<th scope=\"col\">Uploads</th><th scope=\"col\">Doors</th><th scope=\"col\">Messages</th>";
    // Headings and rows both walk this one list, so a node's calls stay under its heading.
    const std::vector<int> nodes = nodes_in_use(s);
    for (const int n : nodes) head += "<th scope=\"col\">" + node_heading(n) + "</th>";
    head += "</tr>\n";
    std::string body;
    // `known` is false where there is no count of distinct callers; the cell is then blank, as a 0
    // would read as a count.
    auto row_of = [&](std::string_view label, const day_row& r, std::uint32_t distinct, bool known) {
        body += "<tr>" + text_cell(label) + cell(r.calls) + (known ? cell(distinct) : std::string("<td></td>")) +
                cell(r.new_users) + cell(r.downloads) + cell(r.uploads) + cell(r.doors) + cell(r.messages);
        for (const int n : nodes) body += cell(r.node_calls[static_cast<std::size_t>(n)]);
        body += "</tr>\n";
    };
    // The chart's periods are used again when they have the table's grain, by day or by month; for
    // charts by week or year the months are worked out afresh.
    for (const period_view& p : rows == g ? periods : every_period(s, rows))
        row_of(period_name(rows, p.first), p.row, p.callers, true);
    // The row appears when any figure of it is set, even without a call; an empty one would only
    // add zeros.
    if (s.undated.calls != 0 || !(s.undated == day_row{})) row_of("No real date", s.undated, 0, false);
    // What the log held ahead of its first call belongs to no day, so it gets a row of its own and
    // is not added to the first day.
    if (!(s.before_calls == day_row{})) row_of("Before the first call", s.before_calls, 0, false);
    out += std::string("<h3>Every ") + row_words.per + "</h3>\n";
    if (rows != report_grain::day)
        out += "<p class=\"note\">Callers are the distinct callers of the month. The figures of every day are in "
               "days.csv and the JSON record.</p>\n";
    out += sortable_table(head, body);
    return out + "</section>\n";
}

std::string hours_section(const report_series& s) {
    std::string out = "<section>\n<h2 id=\"hours\">When the board is busy</h2>\n";
    std::vector<chart_bar> hours;
    for (std::size_t h = 0; h < 24; ++h) {
        // Padded to two digits because the label also builds the tooltip: hour 7 gives "07" and
        // "07:00-07:59".
        std::string label(h < 10 ? "0" : "");
        label += std::to_string(h);
        hours.push_back({label, s.hours[h], label + ":00-" + label + ":59: " + std::to_string(s.hours[h]) + " calls"});
    }
    // The hours are passed without calendar numbers or steps, unlike the charts by period.
    out += "<h3>Calls by hour of day</h3>\n" + svg_bar_chart("Calls by hour of day", hours);
    // A month has five of some weekdays and four of others: calls per such day, not the sum.
    std::string weekdays;
    // The divisor is the number of such weekdays in the period: 30 calls on 4 Mondays read 7.5.
    for (const weekday_view& d : weekday_averages(s))
        weekdays += "<tr>" + text_cell(d.name) + cell(d.days) + cell(d.calls) + "<td>" + decimal(d.per_day, 1) +
                    "</td></tr>\n";
    out += "<h3>Calls per weekday</h3>\n" +
           table(head_row({"Weekday", "Days in the period", "Calls", "Calls per day"}), weekdays);
    std::vector<std::string> rows, columns;
    std::vector<std::vector<std::uint32_t>> values;
    // Row names and figures are taken with the same index, so week_hours must count its days from
    // Monday, as weekday_names does.
    for (std::size_t d = 0; d < 7; ++d) {
        rows.emplace_back(weekday_names[d]);
        values.emplace_back(s.week_hours[d].begin(), s.week_hours[d].end());
    }
    // The 24 headings must match the length and order of the rows of figures above, hour 0 first.
    for (int h = 0; h < 24; ++h) columns.push_back(std::to_string(h));
    out += "<h3>Calls by weekday and hour (totals)</h3>\n" + heat_table("Weekday", rows, columns, values);
    return out + "</section>\n";
}

}  // namespace talvor
