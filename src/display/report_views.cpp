/*
 * Turns the counted series into the ordered lists and texts that the report's outputs share. Days
 * become a run without gaps, speeds written in several ways are merged, node masks are unpacked,
 * and rate counts are joined with their bounds. Nothing here changes the series, but the day views
 * point into it and must not outlive it.
 */
#include "display/report_views.h"

#include <algorithm>

#include "analysis/date_window.h"

namespace talvor {

std::string iso_moment(const call_moment& m) {
    // The date is checked first because the return below dereferences it; a negative hour marks a
    // time that is not real.
    const std::optional<report_day> day = real_day(m);
    if (!day || real_hour(m) < 0) return {};
    return iso_day(*day) + "T" + std::string(m.time.view());
}

std::vector<day_view> every_day(const report_series& s) {
    // Static because the views keep its address after the function returns.
    static const day_row no_calls{};
    std::vector<day_view> days;
    const auto covered = days_covered(s);
    if (!covered) return days;
    const auto [first, last] = *covered;
    days.reserve(static_cast<std::size_t>(std::int64_t{last} - first + 1));
    // The end is tested after the push, so the last day is included and `day` is never stepped
    // past it.
    for (report_day day = first;; ++day) {
        days.push_back({day, &no_calls, 0});
        if (day == last) break;
    }
    // The distance from the first day is the index: with first 100, day 103 is slot 3. This holds
    // because the loop above left no gap.
    for (const auto& [day, row] : s.days) days[static_cast<std::size_t>(day - first)].row = &row;
    // A caller's days are days of its calls: within the first and the last.
    for (const auto& [day, callers] : callers_by_day(s)) days[static_cast<std::size_t>(day - first)].callers = callers;
    return days;
}

std::vector<speed_view> sorted_speeds(const report_series& s) {
    using written = std::pair<const std::string, std::uint32_t>;
    std::vector<const written*> rows;
    rows.reserve(s.speeds.size());
    // The alias must match the container's element type, const key included; otherwise the
    // reference would bind to a temporary and the stored pointer would dangle.
    for (const written& row : s.speeds) rows.push_back(&row);
    // speed_order puts the ways of writing one value next to each other.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return speed_order(a->first, b->first); });
    std::vector<speed_view> speeds;
    for (const written* row : rows) {
        const std::string_view digits = row->first;
        // "0300" has one leading zero and becomes "300"; "000" is zeros to its end and becomes
        // "0"; an empty text stays empty.
        const std::size_t zeros = std::min(digits.find_first_not_of('0'), digits.size());
        const std::string_view value = zeros == digits.size() && zeros > 0 ? "0" : digits.substr(zeros);
        // Only the last entry is compared, which merges equal values solely because the sort made
        // them neighbours.
        if (speeds.empty() || speeds.back().speed != value) speeds.push_back({std::string(value), 0});
        speeds.back().connects += row->second;  // wraps, as counting one at a time does
    }
    return speeds;
}

node_list nodes_of(std::uint16_t mask) {
    node_list list;
    // Mask 5 gives nodes 0 and 2; bits above node_count are ignored, which keeps the writes inside
    // the array.
    for (int n = 0; n <= node_count; ++n)
        if ((mask >> n & 1) != 0) list.nodes[list.size++] = static_cast<std::uint8_t>(n);
    return list;
}

std::string nodes_text(std::uint16_t mask, std::string_view no_node) {
    std::string out;
    for (const int n : nodes_of(mask)) {
        if (!out.empty()) out += ' ';
        if (n == 0)
            out += no_node;
        else
            out += std::to_string(n);
    }
    return out;
}

std::array<rate_class_view, report_rate_classes.size()> rate_classes(const report_series& s) {
    static constexpr const char* names[] = {"1200", "2400", "9600", "14400"};
    // This checks the number of names only; their order must be kept in step with
    // report_rate_classes by hand.
    static_assert(std::size(names) == report_rate_classes.size());
    std::array<rate_class_view, report_rate_classes.size()> classes{};
    for (std::size_t c = 0; c < classes.size(); ++c) {
        classes[c].name = names[c];
        for (int b = 0; b < rate_buckets; ++b) {
            const auto [from, to] = rate_bucket_bounds(report_rate_classes[c], b);
            classes[c].buckets[static_cast<std::size_t>(b)] = {from, to, s.rates[c][static_cast<std::size_t>(b)]};
        }
    }
    return classes;
}

}  // namespace talvor
