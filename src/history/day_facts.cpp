/*
 * Keeps the counts of a log as one record per day, with two special keys for the lines before the
 * first call and for calls without a real date. settle_fact adds a call's piece to its day,
 * merge_facts joins the facts of a later stretch of the log to those of an earlier one, and
 * add_facts_to_series folds the days into a report's totals and tables. The rest turns an open
 * call into bytes and back, with a single field list serving both directions so that they cannot
 * drift apart.
 */
#include "history/day_facts.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "analysis/date_window.h"
#include "analysis/report_adding.h"
#include "analysis/report_count.h"
#include "history/schema.h"

namespace talvor {

namespace {

// The place of a moment in its day, for first and last: its time of day as written.
bool earlier(const call_moment& a, const call_moment& b) { return a.time.view() < b.time.view(); }

}  // namespace

// A call without a date line and a call whose date is no real day share no_day_key; settle_fact
// tells them apart by called_at and counts them separately.
std::int64_t fact_day(const call_piece& piece) {
    if (!piece.begun) return before_calls_key;
    const std::optional<report_day> day = piece.called_at ? real_day(piece.moment) : std::nullopt;
    return day ? *day : no_day_key;
}

// A piece that is not open changes nothing, not even by making an empty day. What belongs to lines
// (files, speeds, doors, rates) is added for any open piece; the call itself, its node, hour and
// caller only for a begun one.
void settle_fact(history_facts& facts, const call_piece& piece) {
    if (!piece.open) return;
    const std::int64_t key = fact_day(piece);
    day_fact& f = facts.days[key];
    report_adding::add(f.counts, piece.counts);
    if (piece.door_lines)
        for (std::size_t k = 0; k < f.doors.size(); ++k) f.doors[k] += piece.doors.letters[k];
    f.minutes_unread += piece.minutes_unread;
    f.transfers_without_bytes += piece.transfers_without_bytes;
    const auto ending = static_cast<std::size_t>(piece.ending);
    // Only for a piece that is not begun; a begun one has its ending counted below, so no ending
    // counts twice. There an ending of none is counted too, here it is not.
    if (!piece.begun && piece.ending != call_ending::none) ++f.counts.endings[ending];  // a call begun before the log
    if (piece.begun) {
        ++facts.calls;
        ++f.counts.calls;
        const auto node = static_cast<std::size_t>(piece.node);
        ++f.counts.node_calls[node];
        ++f.counts.endings[ending];
        f.node_minutes[node] += piece.counts.minutes;
        // Within this branch the key cannot come from the lines before the first call, so one
        // comparison is enough.
        const bool dated = key != no_day_key;
        if (!piece.called_at)
            ++f.no_date_calls;
        else if (!dated)
            ++f.bad_date_calls;
        // Read whether or not the date is real, so a call with a bad date still counts in the
        // hours. A negative result means no usable hour.
        const int hour = real_hour(piece.moment);
        if (hour >= 0) {
            ++f.hours[static_cast<std::size_t>(hour)];
            ++f.node_hour_calls[node][static_cast<std::size_t>(hour)];
            f.node_hour_minutes[node][static_cast<std::size_t>(hour)] += piece.counts.minutes;
        }
        if (hour < 0 && piece.called_at) ++f.bad_time_calls;
        if (piece.called_at) {
            // On equal times first stays with the call settled earlier and last moves to the newer
            // one: of two calls at 10:15, the first is kept as first and the second becomes last.
            auto [at, made] = f.callers.try_emplace(piece.name);
            caller_day& c = at->second;
            if (made || earlier(piece.moment, c.first)) c.first = piece.moment;
            if (made || !earlier(piece.moment, c.last)) c.last = piece.moment;
            ++c.calls;
            c.minutes += piece.counts.minutes;
            // One bit per node: calls on nodes 1 and 3 leave 2 | 8 = 10. The field has 16 bits, so
            // a node above 15 would be lost in the cast.
            c.nodes = static_cast<std::uint16_t>(c.nodes | 1u << piece.node);
        }
    }
    for (std::size_t k = 0; k < piece.downloads.size(); ++k) ++f.files[std::string(piece.downloads[k])].downloads;
    for (std::size_t k = 0; k < piece.uploads.size(); ++k) ++f.files[std::string(piece.uploads[k])].uploads;
    f.unnamed_downloads += piece.unnamed_downloads;
    f.unnamed_uploads += piece.unnamed_uploads;
    for (const std::uint64_t speed : piece.speeds) {
        // The low five bits hold the number of digits, the rest the value: 9603 is 300 * 32 + 3
        // and gives "300", while 300 * 32 + 5 gives "00300".
        std::string digits(speed % 32, '0');  // speed_key's digits, leading zeros kept
        // Filled from the right; the test of k keeps a value with more digits than its length says
        // from writing in front of the string.
        for (std::uint64_t value = speed / 32, k = digits.size(); k > 0 && value != 0; value /= 10)
            digits[--k] = static_cast<char>('0' + value % 10);
        ++f.speeds[digits];
    }
    for (std::size_t k = 0; k < piece.long_speeds.size(); ++k) ++f.speeds[std::string(piece.long_speeds[k])];
    f.local_logons += piece.local_logons;
    for (std::size_t c = 0; c < f.rates.size(); ++c)
        for (std::size_t b = 0; b < f.rates[c].size(); ++b) f.rates[c][b] += piece.rates[c][b];
}

// The arguments must come in log order, since on equal times the call in later takes over last
// while first stays with total. Whole days are moved out of later, so it is not to be read
// afterwards.
void merge_facts(history_facts& total, history_facts&& later) {
    total.calls += later.calls;
    for (auto& [key, f] : later.days) {
        // A day new to total is moved over whole. When the key is already there, try_emplace
        // leaves f unmoved, which is what lets the lines below still read it.
        const auto [at, made] = total.days.try_emplace(key, std::move(f));
        if (made) continue;
        day_fact& t = at->second;
        report_adding::add(t.counts, f.counts);
        t.local_logons += f.local_logons;
        t.unnamed_downloads += f.unnamed_downloads;
        t.unnamed_uploads += f.unnamed_uploads;
        t.no_date_calls += f.no_date_calls;
        t.bad_date_calls += f.bad_date_calls;
        t.bad_time_calls += f.bad_time_calls;
        t.minutes_unread += f.minutes_unread;
        t.transfers_without_bytes += f.transfers_without_bytes;
        for (std::size_t h = 0; h < 24; ++h) t.hours[h] += f.hours[h];
        for (std::size_t n = 0; n < t.node_minutes.size(); ++n) t.node_minutes[n] += f.node_minutes[n];
        report_adding::add(t.node_hour_calls, f.node_hour_calls);
        report_adding::add(t.node_hour_minutes, f.node_hour_minutes);
        for (const auto& [speed, n] : f.speeds) t.speeds[speed] += n;
        for (auto& [name, c] : f.callers) {
            const auto [caller, new_name] = t.callers.try_emplace(name, c);
            if (new_name) continue;
            caller_day& d = caller->second;
            if (earlier(c.first, d.first)) d.first = c.first;
            if (!earlier(c.last, d.last)) d.last = c.last;
            d.calls += c.calls;
            d.minutes += c.minutes;
            d.nodes |= c.nodes;
        }
        for (const auto& [name, file] : f.files) {
            file_row& r = t.files[name];
            r.downloads += file.downloads;
            r.uploads += file.uploads;
        }
        for (std::size_t k = 0; k < t.doors.size(); ++k) t.doors[k] += f.doors[k];
        for (std::size_t c = 0; c < t.rates.size(); ++c)
            for (std::size_t b = 0; b < t.rates[c].size(); ++b) t.rates[c][b] += f.rates[c][b];
    }
}

namespace {

// The seconds of a moment's time of day, for the order of a caller's first and last
// calls within a day; 0 for a time that is none.
std::uint32_t seconds_of(const call_moment& m) {
    // The digits are read as one decimal number and other characters skipped: "10:15:30" gives
    // 101530. That is enough to order times written alike, but the difference of two results is no
    // duration.
    std::uint32_t s = 0;
    for (const char c : m.time.view()) s = c >= '0' && c <= '9' ? s * 10 + static_cast<std::uint32_t>(c - '0') : s;
    return s;
}

}  // namespace

// Adds to what s already holds, so several sets of facts can be laid on one series, and the same
// facts given twice count twice. Calls are taken from the days' counts; facts.calls is not read.
void add_facts_to_series(report_series& s, const history_facts& facts) {
    for (const auto& [key, f] : facts.days) {
        // For the two special keys, day and the weekday made from it mean nothing, so they are
        // used only where dated holds.
        const bool dated = key != no_day_key && key != before_calls_key;
        const auto day = static_cast<report_day>(key);
        day_row& row = key == before_calls_key ? s.before_calls : dated ? s.days[day] : s.undated;
        report_adding::add(row, f.counts);
        s.calls_without_date += f.no_date_calls;
        s.calls_bad_date += f.bad_date_calls;
        s.calls_bad_time += f.bad_time_calls;
        s.local_logons += f.local_logons;
        s.unnamed_downloads += f.unnamed_downloads;
        s.unnamed_uploads += f.unnamed_uploads;
        s.minutes_unread += f.minutes_unread;
        s.transfers_without_bytes += f.transfers_without_bytes;
        for (std::size_t n = 0; n < s.node_minutes.size(); ++n) s.node_minutes[n] += f.node_minutes[n];
        report_adding::add(s.node_hour_calls, f.node_hour_calls);
        report_adding::add(s.node_hour_minutes, f.node_hour_minutes);
        // Monday is 0: day 0 gives 10 % 7 = 3, the Thursday. The 10 also keeps days before 1970
        // from a negative index: day -1 gives 9 % 7 = 2, a Wednesday.
        const auto weekday = static_cast<std::size_t>(((day % 7) + 10) % 7);  // 01-01-1970: a Thursday
        if (dated) s.weekdays[weekday] += f.counts.calls;
        for (std::size_t h = 0; h < 24; ++h) {
            s.hours[h] += f.hours[h];
            if (dated) s.week_hours[weekday][h] += f.hours[h];
        }
        for (const auto& [speed, n] : f.speeds) s.speeds[speed] += n;
        // The doors of a month, where any door line was counted in it.
        bool door_lines = f.counts.doors != 0 || f.counts.bad_returns != 0;
        for (const std::uint32_t n : f.doors) door_lines = door_lines || n != 0;
        // Tested first because looking up the month makes its row, and a month without door lines
        // would then show up as a row of zeros.
        if (door_lines) {
            door_month& d = dated ? s.door_months[month_index(day)] : s.undated_doors;
            for (std::size_t k = 0; k < d.letters.size(); ++k) d.letters[k] += f.doors[k];
            d.runs += f.counts.doors;
            d.bad_returns += f.counts.bad_returns;
        }
        report_adding::add(s.rates, f.rates);
        for (const auto& [name, c] : f.callers) {
            caller_row* const taken = report_adding::row_of(s.callers, name, rows_by_name<caller_row>::hash(name),
                                                            most_report_callers, s.too_many_callers);
            // A caller without a row is missing from the callers' table only; his calls are
            // already in the day's counts and hours added above.
            if (taken == nullptr) continue;
            caller_row& row = *taken;
            // The day joins the time here, since a time of day alone, enough within one day in
            // merge_facts, cannot order calls of different days.
            const call_key first{key, seconds_of(c.first)}, last{key, seconds_of(c.last)};
            // No calls yet marks a new row whose keys hold nothing to compare with, so the calls
            // may be added only after both tests.
            if (row.calls == 0 || first < row.first_key) {
                row.first = c.first;
                row.first_key = first;
            }
            if (row.calls == 0 || !(last < row.last_key)) {
                row.last = c.last;
                row.last_key = last;
            }
            row.calls += c.calls;
            row.minutes += c.minutes;
            row.nodes |= c.nodes;
            if (dated) {
                // Keeps the days sorted and free of duplicates. With 10 and 12 held, 12 finds
                // itself and is not added, 11 goes in between. The search cannot reach the end, as
                // the last day is not below the one sought, so reading *at is valid.
                if (row.days.empty() || row.days.back() < day)
                    row.days.push_back(day);
                else if (const auto at = std::lower_bound(row.days.begin(), row.days.end(), day); *at != day)
                    row.days.insert(at, day);  // facts added out of day order (the open calls')
                row.day_added = day;
            }
        }
        for (const auto& [name, file] : f.files) {
            file_row* const row = report_adding::row_of(s.files, name, rows_by_name<file_row>::hash(name),
                                                        most_report_files, s.too_many_files);
            if (row == nullptr) continue;
            row->downloads += file.downloads;
            row->uploads += file.uploads;
        }
    }
}

namespace {

// The open call's bytes: numbers little-endian, texts and lists with their lengths first.
struct writer {
    std::string out;
    template <class T>
        requires std::is_integral_v<T>
    void put(T v) {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        // Lowest byte first, whatever the machine's own order: 300 as a 32-bit number goes out as
        // 44, 1, 0, 0.
        for (std::size_t k = 0; k < sizeof(T); ++k, u = static_cast<decltype(u)>(u >> 4 >> 4))
            out += static_cast<char>(u & 0xff);
    }
    void put(std::string_view text) {
        put(static_cast<std::uint32_t>(text.size()));
        out.append(text);
    }
    void put(const name_list& names) {
        put(static_cast<std::uint32_t>(names.size()));
        for (std::size_t k = 0; k < names.size(); ++k) put(names[k]);
    }
    template <std::size_t N>
    void put(const fixed_text<N>& text) {
        put(text.view());
    }
    // The names each_field uses, the same for the reader.
    void flag(bool b) { put(static_cast<std::uint8_t>(b)); }
    template <class T>
    void value(const T& v) {
        put(v);
    }
    void speed(speed_class c) { put(static_cast<std::uint8_t>(c)); }
    void ending(call_ending e) { put(static_cast<std::uint8_t>(e)); }
};

// Takes values off the front of the input. A failed read clears ok and no later read sets it
// again, so each_field needs no checks between fields and load_open_call can test once at the end.
struct reader {
    std::string_view in;
    bool ok = true;
    template <class T>
        requires std::is_integral_v<T>
    void get(T& v) {
        // With too few bytes left, v keeps its value and nothing is taken from the input.
        if (in.size() < sizeof(T)) {
            ok = false;
            return;
        }
        std::make_unsigned_t<T> u = 0;
        // Highest byte first, undoing the writer's order: 44, 1, 0, 0 becomes 300 again. The cast
        // to unsigned char keeps a byte above 127 from spreading its sign into the upper bits.
        for (std::size_t k = sizeof(T); k-- > 0;)
            u = static_cast<decltype(u)>(u << 4 << 4 | static_cast<unsigned char>(in[k]));
        v = static_cast<T>(u);
        in.remove_prefix(sizeof(T));
    }
    std::string_view text() {
        std::uint32_t n = 0;
        get(n);
        // The length is held against the bytes left before it is used, so a damaged one gives an
        // empty text and clears ok.
        if (!ok || in.size() < n) {
            ok = false;
            return {};
        }
        const std::string_view t = in.substr(0, n);
        in.remove_prefix(n);
        return t;
    }
    void get(std::string& s) { s = text(); }
    void get(name_list& names) {
        std::uint32_t n = 0;
        get(n);
        names.clear();
        // Each name takes at least the four bytes of its length, so even a damaged count ends the
        // loop when the input runs out.
        for (std::uint32_t k = 0; k < n && ok; ++k) names.add(text());
    }
    template <std::size_t N>
    void get(fixed_text<N>& t) {
        const std::string_view v = text();
        if (v.size() > N) ok = false;
        t.assign(v);
    }
    void flag(bool& b) {
        std::uint8_t v = 0;
        get(v);
        b = v != 0;
    }
    template <class T>
    void value(T& v) {
        get(v);
    }
    void speed(speed_class& c) {
        std::uint8_t v = 0;
        get(v);
        // A speed class added behind s14400 needs this bound raised as well, or a call saved with
        // it will not load.
        if (v > static_cast<std::uint8_t>(speed_class::s14400)) ok = false;
        c = static_cast<speed_class>(v);
    }
    void ending(call_ending& e) {
        std::uint8_t v = 0;
        get(v);
        if (v >= ending_count) ok = false;
        e = static_cast<call_ending>(v);
    }
};

// Format 1 (schema 2's stores) had no minutes, ending or bytes: read as none.
constexpr std::uint32_t open_call_format = 2;

// Each field of an open call in the given format, in one order for writing and reading.
template <class Io, class Call>
void each_field(Io& io, Call& c, std::uint32_t format) {
    // The order of the lines below is the byte layout, so moving, inserting or retyping a field
    // changes what saved bytes mean. New fields belong at the end, behind a test for a new format
    // number.
    auto& p = c.piece;
    auto flag = [&](auto& b) { io.flag(b); };
    auto field = [&](auto& v) { io.value(v); };
    // No count is written for these arrays, so their sizes are part of the layout too.
    auto each = [&](auto& array) {
        for (auto& v : array) io.value(v);
    };
    flag(c.has_call);
    io.speed(c.speed);
    flag(p.open);
    flag(p.begun);
    flag(p.called_at);
    field(p.name);
    field(p.moment.date);
    field(p.moment.time);
    field(p.node);
    field(p.counts.calls);
    field(p.counts.new_users);
    field(p.counts.downloads);
    field(p.counts.uploads);
    field(p.counts.doors);
    field(p.counts.messages);
    field(p.counts.bad_returns);
    each(p.counts.node_calls);
    each(p.doors.letters);
    field(p.doors.runs);
    field(p.doors.bad_returns);
    flag(p.door_lines);
    field(p.downloads);
    field(p.uploads);
    field(p.unnamed_downloads);
    field(p.unnamed_uploads);
    field(p.long_speeds);
    field(p.local_logons);
    for (auto& c4 : p.rates) each(c4);
    field(p.rated_buckets);
    for (auto& c4 : p.unclassed) each(c4);
    flag(p.rated);
    // Bytes of format 1 have no more fields here, and the ones below keep the values of the fresh
    // open_call that load_open_call starts from. The speeds follow in either format, handled by
    // the callers.
    if (format < 2) return;
    field(p.counts.minutes);
    each(p.counts.endings);
    field(p.counts.download_bytes);
    field(p.counts.upload_bytes);
    io.ending(p.ending);
    field(p.minutes_unread);
    field(p.transfers_without_bytes);
}

}  // namespace

std::string save_open_call(const open_call& call) {
    writer w;
    w.put(open_call_format);
    each_field(w, call, open_call_format);
    w.put(static_cast<std::uint32_t>(call.piece.speeds.size()));
    for (const std::uint64_t s : call.piece.speeds) w.put(s);
    // Moved explicitly, because returning a member of a local object would copy it.
    return std::move(w.out);
}

// True only if the format is known, each read succeeded, no byte is left over and the node is in
// range. After false the call may be partly filled and must not be used.
bool load_open_call(std::string_view bytes, open_call& call) {
    reader r{bytes};
    std::uint32_t format = 0;
    r.get(format);
    if (format < 1 || format > open_call_format) return false;
    call = open_call{};
    each_field(r, call, format);
    std::uint32_t n = 0;
    r.get(n);
    // A speed takes eight bytes, so the count is checked before memory is taken for it: with 16
    // bytes left, at most 2 are accepted.
    if (r.ok && n <= r.in.size() / 8) {
        call.piece.speeds.resize(n);
        for (std::uint64_t& s : call.piece.speeds) r.get(s);
    } else {
        r.ok = false;
    }
    // settle_fact uses the node as an array index and a shift count, so one out of range has to be
    // refused here.
    return r.ok && r.in.empty() && call.piece.node >= 0 && call.piece.node <= node_count;
}

}  // namespace talvor
