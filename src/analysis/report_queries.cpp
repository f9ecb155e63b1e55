#include "analysis/report_count.h"

#include <algorithm>

#include "analysis/date_window.h"
#include "analysis/report_adding.h"
#include "analysis/sample_rate.h"

namespace talvor {

using report_adding::add;

std::optional<report_day> real_day(const call_moment& moment) { return parse_day(moment.date.view()); }

int real_hour(const call_moment& moment) {
    const std::string_view t = moment.time.view();
    auto two = [&](std::size_t at, int most) {
        const bool digits = t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9';
        return digits && (t[at] - '0') * 10 + (t[at + 1] - '0') <= most;
    };
    if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !two(0, 23) || !two(3, 59) || !two(6, 59)) return -1;
    return (t[0] - '0') * 10 + (t[1] - '0');
}

std::map<report_day, std::uint32_t> callers_by_day(const report_series& s) {
    // Counted in a row of the days from the first to the last called on, then kept by day.
    bool any = false;
    report_day first = 0, last = 0;
    for (const auto& [name, row] : s.callers)
        if (!row.days.empty()) {
            first = any ? std::min(first, row.days.front()) : row.days.front();
            last = any ? std::max(last, row.days.back()) : row.days.back();
            any = true;
        }
    std::map<report_day, std::uint32_t> days;
    if (!any) return days;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    for (const auto& [name, row] : s.callers)
        for (const report_day day : row.days) add(counts[static_cast<std::size_t>(day - first)], 1);
    for (std::size_t k = 0; k < counts.size(); ++k)
        if (counts[k] != 0) days.emplace_hint(days.end(), first + static_cast<report_day>(k), counts[k]);
    return days;
}

std::pair<std::uint32_t, std::uint32_t> rate_bucket_bounds(speed_class c, int b) {
    const rate_window w = window_of(c);
    const std::uint64_t width = w.highest - w.lowest + 1;
    // The least offset o with o * rate_buckets / width == k.
    auto start = [&](std::uint64_t k) { return (k * width + rate_buckets - 1) / rate_buckets; };
    const auto k = static_cast<std::uint64_t>(b);
    return {static_cast<std::uint32_t>(w.lowest + start(k)), static_cast<std::uint32_t>(w.lowest + start(k + 1) - 1)};
}

bool speed_order(const std::string& a, const std::string& b) {
    const std::size_t za = std::min(a.find_first_not_of('0'), a.size());
    const std::size_t zb = std::min(b.find_first_not_of('0'), b.size());
    if (a.size() - za != b.size() - zb) return a.size() - za < b.size() - zb;
    if (const int c = a.compare(za, std::string::npos, b, zb, std::string::npos); c != 0) return c < 0;
    return a.size() < b.size();  // the same number: as written without leading zeros first
}

std::vector<const std::pair<const std::string, caller_row>*> top_callers(const report_series& s, std::size_t most) {
    std::vector<const std::pair<const std::string, caller_row>*> rows;
    rows.reserve(s.callers.size());
    for (const auto& row : s.callers) rows.push_back(&row);
    const auto first = [](const auto* a, const auto* b) {
        return a->second.calls != b->second.calls ? a->second.calls > b->second.calls : a->first < b->first;
    };
    const std::size_t n = most == 0 ? rows.size() : std::min(most, rows.size());
    if (n == rows.size())  // all of them: a sort, not a heap's
        std::sort(rows.begin(), rows.end(), first);
    else
        std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(), first);
    rows.resize(n);
    return rows;
}

std::vector<const std::pair<const std::string, file_row>*> top_files(const report_series& s, bool uploads,
                                                                     std::size_t most) {
    std::vector<const std::pair<const std::string, file_row>*> rows;
    for (const auto& row : s.files)
        if ((uploads ? row.second.uploads : row.second.downloads) != 0) rows.push_back(&row);
    const auto first = [uploads](const auto* a, const auto* b) {
        const std::uint32_t x = uploads ? a->second.uploads : a->second.downloads;
        const std::uint32_t y = uploads ? b->second.uploads : b->second.downloads;
        return x != y ? x > y : a->first < b->first;
    };
    const std::size_t n = most == 0 ? rows.size() : std::min(most, rows.size());
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(), first);
    rows.resize(n);
    return rows;
}

}  // namespace talvor
