#include "display/report_csv.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "analysis/date_window.h"
#include "display/report_glance.h"
#include "display/report_grains.h"
#include "display/report_views.h"

namespace talvor {

namespace {

// The period the report covers, the first two fields of every row: so that a dashboard
// reads one file name every run and still knows what each row is of.
struct period_fields {
    std::string start, end;  // ISO dates, empty when the report has no day
};

// One record: the fields joined by commas, the CRLF after them.
struct csv_row {
    std::string& out;
    bool first = true;
    csv_row& operator<<(std::string_view field) {
        if (!first) out += ',';
        first = false;
        out += field;
        return *this;
    }
    csv_row& operator<<(std::uint64_t n) {
        char digits[20];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    csv_row& operator<<(const period_fields& p) { return *this << p.start << p.end; }
    // Text of the program's own (UTF-8) as a text field.
    csv_row& text(std::string_view utf8) {
        return text_field([&] { out += utf8; });
    }
    // A name of the log (code page 437) as a text field in UTF-8.
    csv_row& name(std::string_view cp437) {
        return text_field([&] { append_utf8_of_cp437(out, cp437); });
    }
    // A text field of what `append` puts at the end of the record. One that begins with
    // = + - @, a tab or a carriage return gets a leading ' so that a spreadsheet shows it
    // as text instead of running it as a formula (a caller named =cmd|...).
    template <class Append>
    csv_row& text_field(Append append) {
        if (!first) out += ',';
        first = false;
        out += '"';
        const std::size_t from = out.size();
        append();
        if (out.size() > from && std::string_view("=+-@\t\r").find(out[from]) != std::string_view::npos)
            out.insert(from, 1, '\'');
        for (std::size_t at = out.find('"', from); at != std::string::npos; at = out.find('"', at + 2))
            out.insert(at, 1, '"');
        out += '"';
        return *this;
    }
    ~csv_row() { out += "\r\n"; }
};

period_fields period_of(const report_series& s) {
    const auto covered = days_covered(s);
    if (!covered) return {};
    return {iso_day(covered->first), iso_day(covered->second)};
}

// The node columns, nodes 1 to 8, then the calls without a node line (node 0).
constexpr std::string_view node_columns[] = {"node_1", "node_2", "node_3", "node_4", "node_5",
                                             "node_6", "node_7", "node_8", "no_node"};
static_assert(std::size(node_columns) == node_count + 1);

// The header: the period's names, then the table's own, then the node columns if asked.
void head_row(std::string& out, std::initializer_list<std::string_view> names, bool nodes = false) {
    csv_row head{out};
    head << "period_start" << "period_end";
    for (const std::string_view name : names) head << name;
    if (nodes)
        for (const std::string_view name : node_columns) head << name;
}

std::string days_table(const report_series& s) {
    std::string out;
    head_row(out, {"date", "calls", "callers", "new_users", "downloads", "uploads", "doors", "messages", "bad_returns"},
             true);
    const period_fields period = period_of(s);
    for (const day_view& day : every_day(s)) {
        const day_row& r = *day.row;
        csv_row row{out};
        row << period << std::string_view(iso_day(day.day)) << r.calls << day.callers << r.new_users << r.downloads
            << r.uploads << r.doors << r.messages << r.bad_returns;
        for (int n = 1; n <= node_count; ++n) row << r.node_calls[static_cast<std::size_t>(n)];
        row << r.node_calls[0];
    }
    return out;
}

// The days of each ISO week or calendar month summed (report_grains.h): the period's name,
// its first and last day within the report's, then the columns of days.csv; callers are
// the distinct callers of the period.
std::string periods_table(const report_series& s, report_grain g, std::string_view name) {
    std::string out;
    head_row(out, {name, "first_day", "last_day", "calls", "callers", "new_users", "downloads", "uploads", "doors",
                   "messages", "bad_returns"},
             true);
    const period_fields period = period_of(s);
    for (const period_view& p : every_period(s, g)) {
        const day_row& r = p.row;
        csv_row row{out};
        row << period << std::string_view(period_name(g, p.first)) << std::string_view(iso_day(p.first))
            << std::string_view(iso_day(p.last)) << r.calls << p.callers << r.new_users << r.downloads << r.uploads
            << r.doors << r.messages << r.bad_returns;
        for (int n = 1; n <= node_count; ++n) row << r.node_calls[static_cast<std::size_t>(n)];
        row << r.node_calls[0];
    }
    return out;
}

std::string weeks_table(const report_series& s) { return periods_table(s, report_grain::week, "week"); }
std::string months_table(const report_series& s) { return periods_table(s, report_grain::month, "month"); }

std::string hours_table(const report_series& s) {
    std::string out;
    head_row(out, {"hour", "calls", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"});
    const period_fields period = period_of(s);
    for (std::size_t h = 0; h < s.hours.size(); ++h) {
        csv_row row{out};
        row << period << h << s.hours[h];
        for (const auto& weekday : s.week_hours) row << weekday[h];
    }
    return out;
}

std::string speeds_table(const report_series& s) {
    std::string out;
    head_row(out, {"speed", "connects"});
    const period_fields period = period_of(s);
    for (const speed_view& row : sorted_speeds(s)) csv_row{out} << period << row.speed << row.connects;
    return out;
}

std::string local_logons_table(const report_series& s) {
    std::string out;
    head_row(out, {"local_logons"});
    csv_row{out} << period_of(s) << s.local_logons;
    return out;
}

std::string callers_table(const report_series& s) {
    std::string out;
    head_row(out, {"name", "calls", "days", "first_call", "last_call", "minutes"}, true);
    const period_fields period = period_of(s);
    for (const auto* caller : top_callers(s, 0)) {
        const caller_row& r = caller->second;
        csv_row row{out};
        row << period;
        row.name(caller->first) << r.calls << r.days.size() << std::string_view(iso_moment(r.first))
                                << std::string_view(iso_moment(r.last)) << r.minutes;
        // 1 where the caller called on the node, else 0: summed, the distinct callers of each.
        for (int n = 1; n <= node_count; ++n) row << std::uint64_t{r.nodes >> n & 1u};
        row << std::uint64_t{r.nodes & 1u};
    }
    return out;
}

// The first eight bytes of a name as a number that orders as the names do (bytes as
// unsigned, a shorter name first): zeros after a shorter name's end.
std::uint64_t name_prefix(std::string_view name) {
    std::uint64_t prefix = 0;
    for (std::size_t k = 0; k < 8; ++k)
        prefix = prefix << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
    return prefix;
}

std::string files_table(const report_series& s) {
    // Most downloads first, ties by name, as the list of the most downloaded (top_files):
    // its files are the first rows. The downloads in one key beside each row, and the
    // name's first bytes in another, so that most comparisons look at the keys alone.
    struct sorted_row {
        std::uint32_t key;     // the downloads counted down from the most
        std::uint64_t prefix;  // name_prefix
        const std::pair<const std::string, file_row>* row;
    };
    std::vector<sorted_row> rows;
    rows.reserve(s.files.size());
    for (const auto& row : s.files) rows.push_back({~row.second.downloads, name_prefix(row.first), &row});
    std::sort(rows.begin(), rows.end(), [](const sorted_row& a, const sorted_row& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return a.row->first < b.row->first;
    });
    std::string out;
    const period_fields period = period_of(s);
    out.reserve((32 + period.start.size() + period.end.size()) * (rows.size() + 1));
    head_row(out, {"name", "downloads", "uploads"});
    for (const sorted_row& file : rows) {
        csv_row row{out};
        row << period;
        row.name(file.row->first) << file.row->second.downloads << file.row->second.uploads;
    }
    return out;
}

// What else the log says of each day: minutes used, calls by how they ended, bytes moved.
std::string usage_table(const report_series& s) {
    std::string out;
    {
        csv_row head{out};
        head << "period_start" << "period_end" << "date" << "calls" << "minutes";
        for (const ending_name& e : ending_names) head << e.key;
        head << "download_bytes" << "upload_bytes";
    }
    const period_fields period = period_of(s);
    for (const day_view& day : every_day(s)) {
        const day_row& r = *day.row;
        csv_row row{out};
        row << period << std::string_view(iso_day(day.day)) << r.calls << r.minutes;
        for (const std::uint32_t n : r.endings) row << n;
        row << r.download_bytes << r.upload_bytes;
    }
    return out;
}

// Each node by hour of day: the calls with a real time that began in the hour, then their
// minutes, nodes 1 to 8 and the calls without a node line as in days.csv.
std::string nodes_table(const report_series& s) {
    std::string out;
    {
        csv_row head{out};
        head << "period_start" << "period_end" << "hour";
        for (const char* what : {"calls_", "minutes_"})
            for (const std::string_view node : node_columns) head << std::string_view(what + std::string(node));
    }
    const period_fields period = period_of(s);
    auto node_of = [](int k) { return static_cast<std::size_t>(k == node_count ? 0 : k + 1); };
    for (std::size_t h = 0; h < 24; ++h) {
        csv_row row{out};
        row << period << h;
        for (int k = 0; k <= node_count; ++k) row << s.node_hour_calls[node_of(k)][h];
        for (int k = 0; k <= node_count; ++k) row << s.node_hour_minutes[node_of(k)][h];
    }
    return out;
}

// The weekdays' totals over the period and how many of each day it covers.
std::string weekdays_table(const report_series& s) {
    std::string out;
    head_row(out, {"weekday", "days", "calls"});
    const period_fields period = period_of(s);
    for (const weekday_view& d : weekday_averages(s)) {
        csv_row row{out};
        row << period;
        row.text(d.name) << d.days << d.calls;
    }
    return out;
}

}  // namespace

csv_table report_csv_table(const report_series& s, std::size_t k) {
    constexpr std::array<std::string (*)(const report_series&), csv_table_files.size()> tables = {
        days_table,  hours_table, speeds_table,   callers_table, files_table, local_logons_table,
        usage_table, nodes_table, weekdays_table, weeks_table,   months_table};
    return {csv_table_files[k], tables[k](s)};
}

}  // namespace talvor
