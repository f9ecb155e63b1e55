#include "display/report_csv.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "analysis/date_window.h"
#include "display/report_grains.h"
#include "display/report_views.h"

namespace talvor {

namespace {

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
    // A text field (UTF-8): in double quotes, a quote inside doubled.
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

std::string days_table(const report_series& s) {
    std::string out;
    {
        csv_row head{out};
        head << "date" << "calls" << "callers" << "new_users" << "downloads" << "uploads" << "doors" << "messages"
             << "bad_returns";
        for (int n = 0; n <= node_count; ++n) head << std::string_view("node_" + std::to_string(n));
    }
    for (const day_view& day : every_day(s)) {
        const day_row& r = *day.row;
        csv_row row{out};
        row << std::string_view(iso_day(day.day)) << r.calls << day.callers << r.new_users << r.downloads << r.uploads
            << r.doors << r.messages << r.bad_returns;
        for (const std::uint32_t calls : r.node_calls) row << calls;
    }
    return out;
}

// The days of each ISO week or calendar month summed (report_grains.h): the period's name,
// its first and last day within the report's, then the columns of days.csv; callers are
// the distinct callers of the period.
std::string periods_table(const report_series& s, report_grain g, std::string_view name) {
    std::string out;
    {
        csv_row head{out};
        head << name << "first_day" << "last_day" << "calls" << "callers" << "new_users" << "downloads" << "uploads"
             << "doors" << "messages" << "bad_returns";
        for (int n = 0; n <= node_count; ++n) head << std::string_view("node_" + std::to_string(n));
    }
    for (const period_view& p : every_period(s, g)) {
        const day_row& r = p.row;
        csv_row row{out};
        row << std::string_view(period_name(g, p.first)) << std::string_view(iso_day(p.first))
            << std::string_view(iso_day(p.last)) << r.calls << p.callers << r.new_users << r.downloads << r.uploads
            << r.doors << r.messages << r.bad_returns;
        for (const std::uint32_t calls : r.node_calls) row << calls;
    }
    return out;
}

std::string weeks_table(const report_series& s) { return periods_table(s, report_grain::week, "week"); }
std::string months_table(const report_series& s) { return periods_table(s, report_grain::month, "month"); }

std::string hours_table(const report_series& s) {
    std::string out;
    {
        csv_row head{out};
        head << "hour" << "calls";
        for (const char* name : weekday_names) head << name;
    }
    for (std::size_t h = 0; h < s.hours.size(); ++h) {
        csv_row row{out};
        row << h << s.hours[h];
        for (const auto& weekday : s.week_hours) row << weekday[h];
    }
    return out;
}

std::string speeds_table(const report_series& s) {
    std::string out;
    csv_row{out} << "speed" << "connects";
    for (const speed_connects* row : sorted_speeds(s)) csv_row{out} << std::string_view(row->first) << row->second;
    csv_row{out}.text("local") << s.local_logons;
    return out;
}

std::string callers_table(const report_series& s) {
    std::string out;
    csv_row{out} << "name" << "calls" << "days" << "first_call" << "last_call" << "nodes";
    for (const auto* caller : top_callers(s, 0)) {
        const caller_row& r = caller->second;
        csv_row row{out};
        row.name(caller->first) << r.calls << r.days.size() << std::string_view(iso_moment(r.first))
                                << std::string_view(iso_moment(r.last));
        row.text(nodes_text(r.nodes, "0"));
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
    out.reserve(32 * (rows.size() + 1));
    csv_row{out} << "name" << "downloads" << "uploads";
    for (const sorted_row& file : rows)
        csv_row{out}.name(file.row->first) << file.row->second.downloads << file.row->second.uploads;
    return out;
}

}  // namespace

csv_table report_csv_table(const report_series& s, std::size_t k) {
    constexpr std::array<std::string (*)(const report_series&), csv_table_files.size()> tables = {
        days_table, hours_table, speeds_table, callers_table, files_table, weeks_table, months_table};
    return {csv_table_files[k], tables[k](s)};
}

}  // namespace talvor
