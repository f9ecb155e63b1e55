/*
 * Words the window asked for and derives totals, averages and rankings from a finished
 * report_series, which it only reads. The functions keep no state between them and can be called
 * in any order. A total is built by adding the dated days to the undated row and, for new users
 * and bytes, to the lines before the first call. Averages per day divide by the days that
 * days_covered spans, so days without calls count too.
 */
#include "display/report_glance.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "analysis/date_window.h"
#include "analysis/report_count.h"
#include "display/report_views.h"

namespace talvor {

namespace {

constexpr const char* month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// The year, month and day of an ISO date ("YYYY-MM-DD").
struct civil {
    std::string year;
    int month, day;
};
civil civil_of(report_day d) {
    const std::string iso = iso_day(d);
    const std::size_t dash = iso.rfind('-', iso.size() - 4);  // a year before 1 has a sign
    // Searching back from size - 4 skips the dash before the day: in "1993-10-01" it starts at 6
    // and finds the dash at 4, leaving "1993", 10 and 1.
    return {iso.substr(0, dash), std::stoi(iso.substr(dash + 1, 2)), std::stoi(iso.substr(dash + 4, 2))};
}

}  // namespace

std::string window_words(const std::optional<json_dates>& dates) {
    if (!dates) return "the whole log";
    const std::optional<report_day> since = parse_iso_day(dates->since_iso), until = parse_iso_day(dates->until_iso);
    // A --days window is worded first, since its dates may be filled in as well and would
    // otherwise read as a plain range.
    if (dates->days > 0) {
        const std::string days = std::to_string(dates->days) + (dates->days == 1 ? " day" : " days");
        if (!since || !until) return "the last " + days + " of the log (no call has a date)";
        return "the " + days + " from " + dates->since_iso + " to " + dates->until_iso;
    }
    if (since && until) {
        const civil a = civil_of(*since), b = civil_of(*until);
        // The day after the end must be a first of the month, which finds the month's end without
        // a table of lengths: 1993-10-31 + 1 is 1993-11-01.
        const bool month_ends = a.day == 1 && civil_of(*until + 1).day == 1;
        if (month_ends && a.year == b.year && a.month == b.month)
            return std::string(month_names[a.month - 1]) + " " + a.year;
        if (month_ends && a.year == b.year && a.month == 1 && b.month == 12) return a.year;
        return dates->since_iso + " to " + dates->until_iso;
    }
    if (since) return "from " + dates->since_iso;
    if (until) return "up to " + dates->until_iso;
    return "the whole log";
}

first_and_last first_and_last_call(const report_series& s) {
    first_and_last out;
    const caller_row* first = nullptr;
    const caller_row* last = nullptr;
    for (const auto& [name, row] : s.callers) {
        if (row.calls == 0) continue;
        // Callers do not come in log order, so the order keys decide, not the moments, and every
        // caller must be looked at.
        if (first == nullptr || row.first_key < first->first_key) first = &row;
        if (last == nullptr || row.last_key > last->last_key) last = &row;
    }
    if (first != nullptr) out.first = first->first;
    if (last != nullptr) out.last = last->last;
    return out;
}

report_glance glance_of(const report_series& s) {
    report_glance g;
    g.period = days_covered(s);
    // Both ends count, so the 1st to the 31st is 30 + 1 = 31 days; the subtraction is done in 64
    // bits.
    if (g.period) g.period_days = static_cast<std::uint32_t>(std::int64_t{g.period->second} - g.period->first + 1);
    for (const auto& [day, row] : s.days) {
        g.dated_calls += row.calls;
        g.minutes += row.minutes;
        if (row.calls > g.busiest_day_calls) {  // in date order: the earliest of a tie stays
            g.busiest_day = day;
            g.busiest_day_calls = row.calls;
        }
    }
    g.calls = g.dated_calls + s.undated.calls;
    g.minutes += s.undated.minutes;
    // Undated calls stay out of the average because they fall on no day of the period.
    if (g.period_days > 0) g.calls_per_day = static_cast<double>(g.dated_calls) / g.period_days;
    // The strict comparison keeps the earliest hour of a tie and leaves -1 when no hour has a
    // call.
    for (std::size_t h = 0; h < s.hours.size(); ++h)
        if (s.hours[h] > g.busiest_hour_calls) {
            g.busiest_hour = static_cast<int>(h);
            g.busiest_hour_calls = s.hours[h];
        }
    for (const auto& [day, row] : s.days) g.new_users += row.new_users;
    g.new_users += s.undated.new_users + s.before_calls.new_users;
    g.local_logons = s.local_logons;
    if (g.calls > 0) g.local_share = static_cast<double>(g.local_logons) / static_cast<double>(g.calls);
    return g;
}

std::array<weekday_view, 7> weekday_averages(const report_series& s) {
    std::array<weekday_view, 7> out{};
    std::array<std::uint32_t, 7> days{};
    if (const auto covered = days_covered(s)) {
        const std::int64_t n = std::int64_t{covered->second} - covered->first + 1;
        const int first = weekday_of(covered->first);
        // For 10 days from weekday 2, n / 7 gives each weekday one and the remainder 3 gives
        // weekdays 2, 3 and 4 a second. Adding 7 keeps the offset from going negative.
        for (int d = 0; d < 7; ++d)  // whole weeks, then the days left from the first weekday on
            days[static_cast<std::size_t>(d)] =
                static_cast<std::uint32_t>(n / 7 + (((d - first + 7) % 7) < n % 7 ? 1 : 0));
    }
    for (std::size_t d = 0; d < 7; ++d)
        out[d] = {weekday_names[d], days[d], s.weekdays[d],
                  days[d] > 0 ? static_cast<double>(s.weekdays[d]) / days[d] : 0.0};
    return out;
}

std::array<std::uint64_t, ending_count> ending_totals(const report_series& s) {
    std::array<std::uint64_t, ending_count> out{};
    for (std::size_t e = 0; e < ending_count; ++e) {
        out[e] = s.undated.endings[e];
        for (const auto& [day, row] : s.days) out[e] += row.endings[e];
    }
    return out;
}

std::array<node_view, node_count + 1> node_totals(const report_series& s) {
    std::array<node_view, node_count + 1> out{};
    for (std::size_t n = 0; n < out.size(); ++n) {
        // Minutes come from the series' own total per node; only the calls need summing over the
        // days.
        out[n] = {n, s.undated.node_calls[n], s.node_minutes[n]};
        for (const auto& [day, row] : s.days) out[n].calls += row.node_calls[n];
    }
    return out;
}

byte_totals bytes_moved(const report_series& s) {
    byte_totals out{s.undated.download_bytes + s.before_calls.download_bytes,
                    s.undated.upload_bytes + s.before_calls.upload_bytes};
    for (const auto& [day, row] : s.days) {
        out.downloads += row.download_bytes;
        out.uploads += row.upload_bytes;
    }
    return out;
}

// The pointers lead into s.callers, so the result must not outlive the series or a change that
// removes callers.
std::vector<const std::pair<const std::string, caller_row>*> top_minutes(const report_series& s, std::size_t most) {
    std::vector<const std::pair<const std::string, caller_row>*> rows;
    for (const auto& row : s.callers)
        if (row.second.minutes != 0) rows.push_back(&row);
    const auto first = [](const auto* a, const auto* b) {
        return a->second.minutes != b->second.minutes ? a->second.minutes > b->second.minutes : a->first < b->first;
    };
    const std::size_t n = most == 0 ? rows.size() : std::min(most, rows.size());
    // Only the first n places are put in order; the rest are left in no particular order and cut
    // off by the resize.
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(), first);
    rows.resize(n);
    return rows;
}

std::string decimal(double n, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, n);
    return text;
}

}  // namespace talvor
