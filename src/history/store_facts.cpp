/*
 * Moves per-day facts between memory and the store's day tables. Writing uses upserts that add to
 * the rows already there, so the same facts added twice count twice. Reading lists the wanted days
 * from day_counts, loads them in batches, and either sums them into a report series or gathers
 * them whole. Calls still open at a source's end stay in the source table and are settled anew on
 * reading, without touching the day tables. Errors come back as text, an empty string meaning
 * success.
 */
#include "history/store_facts.h"

#include <array>
#include <utility>
#include <vector>

#include "history/schema.h"

namespace talvor {

namespace {

// The counts of a day as day_counts names them; the last byte_column_count of 64 bits.
constexpr const char* count_columns[] = {
    "calls",          "new_users",      "downloads",      "uploads",           "doors",
    "messages",       "bad_returns",    "local_logons",   "unnamed_downloads", "unnamed_uploads",
    "no_date_calls",  "bad_date_calls", "bad_time_calls", "node0",             "node1",
    "node2",          "node3",          "node4",          "node5",             "node6",
    "node7",          "node8",          "minutes",        "minutes_unread",    "transfers_without_bytes",
    "node0_minutes",  "node1_minutes",  "node2_minutes",  "node3_minutes",     "node4_minutes",
    "node5_minutes",  "node6_minutes",  "node7_minutes",  "node8_minutes",     "download_bytes",
    "upload_bytes"};
// There are 36 columns: 34 counts, then the 2 byte totals. Their order sets both the upsert's
// parameter numbers and the result columns in load_batch.
constexpr int count_column_count = static_cast<int>(std::size(count_columns));
constexpr int byte_column_count = 2;

// The counts of a day in count_columns' order, those of 32 bits and those of 64: places
// to read (a const day) or to set.
template <class Fact>
auto counts_of(Fact& f) {
    // The order must match count_columns place by place. The static_assert below checks only how
    // many there are, so two swapped entries would compile and store each count under the other's
    // name. The nodes are spelled out from 0 to 8, so a further node needs its entries here and in
    // count_columns.
    auto& r = f.counts;
    auto& m = f.node_minutes;
    return std::array{&r.calls,           &r.new_users,         &r.downloads,      &r.uploads,
                      &r.doors,           &r.messages,          &r.bad_returns,    &f.local_logons,
                      &f.unnamed_downloads, &f.unnamed_uploads, &f.no_date_calls,  &f.bad_date_calls,
                      &f.bad_time_calls,  &r.node_calls[0],     &r.node_calls[1],  &r.node_calls[2],
                      &r.node_calls[3],   &r.node_calls[4],     &r.node_calls[5],  &r.node_calls[6],
                      &r.node_calls[7],   &r.node_calls[8],     &r.minutes,        &f.minutes_unread,
                      &f.transfers_without_bytes,
                      &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8]};
}
template <class Fact>
auto bytes_of(Fact& f) {
    return std::array{&f.counts.download_bytes, &f.counts.upload_bytes};
}
static_assert(std::tuple_size_v<decltype(counts_of(std::declval<day_fact&>()))> ==
              count_column_count - byte_column_count);
static_assert(std::tuple_size_v<decltype(bytes_of(std::declval<day_fact&>()))> == byte_column_count);

// ?1 is the day, so column k takes ?(k + 2): calls is ?2, download_bytes (k = 34) is ?36 and
// upload_bytes ?37. In "calls = calls + excluded.calls" the bare name is the stored value and
// excluded the one offered.
std::string upsert_counts_sql() {
    std::string names, values, sets;
    for (int k = 0; k < count_column_count; ++k) {
        const std::string c = count_columns[k];
        names += ", " + c;
        values += ", ?" + std::to_string(k + 2);
        sets += std::string(k == 0 ? "" : ", ") + c + " = " + c + " + excluded." + c;
    }
    return "INSERT INTO day_counts (day" + names + ") VALUES (?1" + values + ") ON CONFLICT (day) DO UPDATE SET " +
           sets;
}

// The names of the endings in day_endings, in call_ending's order: those of the CSV files
// and the JSON record.
constexpr const char* ending_names[] = {"no_ending",  "logged_off_normally", "carrier_lost",
                                        "time_limit", "no_activity",         "password_failures"};
// Endings are stored by name, so changing a name here would leave rows stored under the old one
// unmatched in load_batch, which skips them.
static_assert(std::size(ending_names) == ending_count);

std::string failed(sqlite3* db, const char* what) {
    return std::string("cannot add ") + what + ": " + sqlite_message(db);
}

std::string door_name(std::size_t k) { return std::string(1, door_letters[k]); }

}  // namespace

std::string add_facts(sqlite3* db, const history_facts& facts) {
    // The statements are prepared once and reused for the days, since run resets them after a row.
    // No transaction is opened here, so undoing the rows written before a failure is left to the
    // caller.
    statement counts(db, upsert_counts_sql());
    // The tables other than day_counts are filled by position, so the values must follow the
    // tables' column order. Adding on conflict relies on a unique key over the day and the item;
    // without one, a second run would put a new row beside the first.
    statement hours(
        db, "INSERT INTO day_hours VALUES (?1, ?2, ?3) ON CONFLICT DO UPDATE SET calls = calls + excluded.calls");
    statement speeds(db,
                     "INSERT INTO day_speeds VALUES (?1, ?2, ?3) "
                     "ON CONFLICT DO UPDATE SET connects = connects + excluded.connects");
    // Within a day, the first call is the earliest by time of day, the first taken on a tie;
    // the last the latest, the last taken on a tie.
    statement callers(db,
                      "INSERT INTO day_callers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT DO UPDATE SET "
                      "calls = calls + excluded.calls, nodes = nodes | excluded.nodes, "
                      "minutes = minutes + excluded.minutes, "
                      "first_date = iif(excluded.first_time < first_time, excluded.first_date, first_date), "
                      "first_time = iif(excluded.first_time < first_time, excluded.first_time, first_time), "
                      "last_date = iif(excluded.last_time >= last_time, excluded.last_date, last_date), "
                      "last_time = iif(excluded.last_time >= last_time, excluded.last_time, last_time)");
    statement files(db,
                    "INSERT INTO day_files VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO UPDATE SET "
                    "downloads = downloads + excluded.downloads, uploads = uploads + excluded.uploads");
    statement doors(db,
                    "INSERT INTO day_doors VALUES (?1, ?2, ?3) ON CONFLICT DO UPDATE SET runs = runs + excluded.runs");
    statement rates(db,
                    "INSERT INTO day_rates VALUES (?1, ?2, ?3, ?4) "
                    "ON CONFLICT DO UPDATE SET samples = samples + excluded.samples");
    statement endings(
        db, "INSERT INTO day_endings VALUES (?1, ?2, ?3) ON CONFLICT DO UPDATE SET calls = calls + excluded.calls");
    statement node_hours(db,
                         "INSERT INTO day_node_hours VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO UPDATE SET "
                         "calls = calls + excluded.calls, minutes = minutes + excluded.minutes");
    for (statement* s : {&counts, &hours, &speeds, &callers, &files, &doors, &rates, &endings, &node_hours})
        if (!*s) return failed(db, "the facts");
    for (const auto& [day, f] : facts.days) {
        // This row is written even when its counts are zero, because days_between finds a day only
        // through day_counts.
        counts.bind(1, day);
        const auto values = counts_of(f);
        for (std::size_t k = 0; k < values.size(); ++k)
            counts.bind(static_cast<int>(k) + 2, std::int64_t{*values[k]});
        // With 34 values before them, the byte totals take ?36 and ?37. SQLite's integers are
        // signed, hence the cast.
        const auto bytes = bytes_of(f);
        for (std::size_t k = 0; k < bytes.size(); ++k)
            counts.bind(static_cast<int>(values.size() + k) + 2, static_cast<std::int64_t>(*bytes[k]));
        if (!counts.run()) return failed(db, "a day's counts");
        // Zero entries of the fixed arrays are left out here and below; load_batch starts from a
        // zeroed day, so a missing row reads back as 0.
        for (std::size_t e = 0; e < ending_count; ++e)
            if (f.counts.endings[e] != 0 &&
                !endings.bind(1, day).bind(2, ending_names[e]).bind(3, std::int64_t{f.counts.endings[e]}).run())
                return failed(db, "a day's endings");
        // Either number being non-zero keeps the row, so an hour with calls but no minutes is not
        // lost.
        for (std::size_t n = 0; n < f.node_hour_calls.size(); ++n)
            for (std::size_t h = 0; h < 24; ++h)
                if ((f.node_hour_calls[n][h] != 0 || f.node_hour_minutes[n][h] != 0) &&
                    !node_hours.bind(1, day)
                         .bind(2, std::int64_t(n))
                         .bind(3, std::int64_t(h))
                         .bind(4, std::int64_t{f.node_hour_calls[n][h]})
                         .bind(5, std::int64_t{f.node_hour_minutes[n][h]})
                         .run())
                    return failed(db, "a day's nodes by hour");
        for (std::size_t h = 0; h < 24; ++h)
            if (f.hours[h] != 0 && !hours.bind(1, day).bind(2, std::int64_t(h)).bind(3, std::int64_t{f.hours[h]}).run())
                return failed(db, "a day's hours");
        for (const auto& [speed, n] : f.speeds)
            if (!speeds.bind(1, day).bind(2, speed).bind(3, std::int64_t{n}).run()) return failed(db, "a day's speeds");
        // The upsert's right-hand sides see the row as it was, so a date and its time change
        // together. With 09:15 stored as the first time, an offered 08:40 replaces both and an
        // offered 09:15 neither; for the last call an equal time does replace. Ties therefore
        // follow the order in which runs are added. Node bits are joined with OR: 0b001 and 0b100
        // give 0b101.
        for (const auto& [name, c] : f.callers) {
            callers.bind(1, day).bind(2, name).bind(3, std::int64_t{c.calls}).bind(4, std::int64_t{c.nodes});
            callers.bind(5, c.first.time.view()).bind(6, c.first.date.view());
            callers.bind(7, c.last.time.view()).bind(8, c.last.date.view()).bind(9, std::int64_t{c.minutes});
            if (!callers.run()) return failed(db, "a day's callers");
        }
        for (const auto& [name, file] : f.files)
            if (!files.bind(1, day)
                     .bind(2, name)
                     .bind(3, std::int64_t{file.downloads})
                     .bind(4, std::int64_t{file.uploads})
                     .run())
                return failed(db, "a day's files");
        // Doors are stored by letter, not by index, so the rows do not depend on the order of
        // door_letters.
        for (std::size_t k = 0; k < f.doors.size(); ++k)
            if (f.doors[k] != 0 && !doors.bind(1, day).bind(2, door_name(k)).bind(3, std::int64_t{f.doors[k]}).run())
                return failed(db, "a day's doors");
        for (std::size_t c = 0; c < f.rates.size(); ++c)
            for (std::size_t b = 0; b < f.rates[c].size(); ++b)
                if (f.rates[c][b] != 0 && !rates.bind(1, day)
                                               .bind(2, std::int64_t(c))
                                               .bind(3, std::int64_t(b))
                                               .bind(4, std::int64_t{f.rates[c][b]})
                                               .run())
                    return failed(db, "a day's rates");
    }
    return {};
}

// The days' keys asked for, ascending: the keys of no real day first where no window is set.
std::string days_between(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                         std::vector<std::int64_t>& days) {
    statement q(db, "SELECT day FROM day_counts WHERE day >= ?1 AND day <= ?2 ORDER BY day");
    const bool window = since || until;
    // With neither bound, the range starts at no_day_key, the lower of the two special keys, so
    // both are included. With only `until` it starts at before_calls_key + 1 = -2147483646, which
    // leaves both out; otherwise a window open at its start would take in the calls without a real
    // date.
    q.bind(1, since.value_or(window ? before_calls_key + 1 : no_day_key));
    q.bind(2, until.value_or(INT64_MAX));
    while (q.step() == SQLITE_ROW) days.push_back(q.integer(0));
    if (q.failed != SQLITE_OK) return "cannot read the days: " + sqlite_message(db);
    return {};
}

namespace {

// The facts of the days from `first` to `last` of the store, into `facts`.
std::string load_batch(sqlite3* db, std::int64_t first, std::int64_t last, history_facts& facts) {
    std::string columns;
    for (int k = 0; k < count_column_count; ++k) columns += std::string(", ") + count_columns[k];
    // The day is result column 0, so count k is read from column k + 1: calls from 1,
    // download_bytes from 35.
    statement counts(db, "SELECT day" + columns + " FROM day_counts WHERE day BETWEEN ?1 AND ?2");
    statement hours(db, "SELECT day, hour, calls FROM day_hours WHERE day BETWEEN ?1 AND ?2");
    statement speeds(db, "SELECT day, speed, connects FROM day_speeds WHERE day BETWEEN ?1 AND ?2");
    statement callers(db,
                      "SELECT day, name, calls, nodes, first_time, first_date, last_time, last_date, minutes "
                      "FROM day_callers WHERE day BETWEEN ?1 AND ?2");
    statement files(db, "SELECT day, name, downloads, uploads FROM day_files WHERE day BETWEEN ?1 AND ?2");
    statement doors(db, "SELECT day, door, runs FROM day_doors WHERE day BETWEEN ?1 AND ?2");
    statement rates(db, "SELECT day, class, bucket, samples FROM day_rates WHERE day BETWEEN ?1 AND ?2");
    statement endings(db, "SELECT day, ending, calls FROM day_endings WHERE day BETWEEN ?1 AND ?2");
    statement node_hours(db, "SELECT day, node, hour, calls, minutes FROM day_node_hours WHERE day BETWEEN ?1 AND ?2");
    // A failed bind is not tested here: it stays in `failed`, makes step return at once, and is
    // found by the check at the end.
    for (statement* s : {&counts, &hours, &speeds, &callers, &files, &doors, &rates, &endings, &node_hours}) {
        if (!*s) return "cannot read the facts: " + sqlite_message(db);
        s->bind(1, first).bind(2, last);
    }
    auto u32 = [](const statement& s, int c) { return static_cast<std::uint32_t>(s.integer(c)); };
    while (counts.step() == SQLITE_ROW) {
        // Values are assigned, not added, so `facts` should not already hold these days.
        day_fact& f = facts.days[counts.integer(0)];
        const auto values = counts_of(f);
        for (std::size_t k = 0; k < values.size(); ++k) *values[k] = u32(counts, static_cast<int>(k) + 1);
        const auto bytes = bytes_of(f);
        for (std::size_t k = 0; k < bytes.size(); ++k)
            *bytes[k] = static_cast<std::uint64_t>(counts.integer(static_cast<int>(values.size() + k) + 1));
        // add_facts does not store the total of calls, so it is summed again from the days' rows.
        facts.calls += f.counts.calls;
    }
    // The hour indexes a fixed array, so a row outside 0 to 23 is skipped.
    while (hours.step() == SQLITE_ROW)
        if (const std::int64_t h = hours.integer(1); h >= 0 && h < 24)
            facts.days[hours.integer(0)].hours[static_cast<std::size_t>(h)] = u32(hours, 2);
    while (speeds.step() == SQLITE_ROW) facts.days[speeds.integer(0)].speeds[speeds.text(1)] = u32(speeds, 2);
    while (callers.step() == SQLITE_ROW) {
        caller_day& c = facts.days[callers.integer(0)].callers[callers.text(1)];
        c.calls = u32(callers, 2);
        c.nodes = static_cast<std::uint16_t>(callers.integer(3));
        c.first.time.assign(callers.text(4));
        c.first.date.assign(callers.text(5));
        c.last.time.assign(callers.text(6));
        c.last.date.assign(callers.text(7));
        c.minutes = u32(callers, 8);
    }
    while (files.step() == SQLITE_ROW) {
        file_row& f = facts.days[files.integer(0)].files[files.text(1)];
        f.downloads = u32(files, 2);
        f.uploads = u32(files, 3);
    }
    while (doors.step() == SQLITE_ROW) {
        const std::string door = doors.text(1);
        // Turns the letter back into its place in door_letters; text that is not exactly one known
        // letter adds nothing.
        for (std::size_t k = 0; k < door_letters.size(); ++k)
            if (door.size() == 1 && door[0] == door_letters[k]) facts.days[doors.integer(0)].doors[k] = u32(doors, 2);
    }
    while (rates.step() == SQLITE_ROW) {
        const std::int64_t c = rates.integer(1), b = rates.integer(2);
        if (c >= 0 && c < 4 && b >= 0 && b < rate_buckets)
            facts.days[rates.integer(0)].rates[static_cast<std::size_t>(c)][static_cast<std::size_t>(b)] =
                u32(rates, 3);
    }
    while (endings.step() == SQLITE_ROW) {
        const std::string ending = endings.text(1);
        // A name not found in ending_names is passed over without an error.
        for (std::size_t e = 0; e < ending_count; ++e)
            if (ending == ending_names[e]) facts.days[endings.integer(0)].counts.endings[e] = u32(endings, 2);
    }
    while (node_hours.step() == SQLITE_ROW) {
        const std::int64_t n = node_hours.integer(1), h = node_hours.integer(2);
        // node_count itself is allowed because the arrays have node_count + 1 places, counted from
        // 0.
        if (n >= 0 && n <= node_count && h >= 0 && h < 24) {
            day_fact& f = facts.days[node_hours.integer(0)];
            f.node_hour_calls[static_cast<std::size_t>(n)][static_cast<std::size_t>(h)] = u32(node_hours, 3);
            f.node_hour_minutes[static_cast<std::size_t>(n)][static_cast<std::size_t>(h)] = u32(node_hours, 4);
        }
    }
    // The loops above end on an error just as they do after the last row, so only `failed` tells
    // the two apart.
    for (statement* s : {&counts, &hours, &speeds, &callers, &files, &doors, &rates, &endings, &node_hours})
        if (s->failed != SQLITE_OK) return "cannot read the facts: " + sqlite_message(db);
    return {};
}

// Days read at once: a month or two of facts in memory, not the store.
constexpr std::size_t batch_days = 64;

// Calls `each` with fresh facts for up to 64 days at a time: 150 days give batches of 64, 64 and
// 22. load_batch gets only the first and last key; as the keys are ascending and come from
// day_counts, that range covers just the batch's days. The batch is dropped afterwards, so `each`
// may move days out of it. An error stops the reading, with earlier batches already handed over.
template <class Each>
std::string each_batch(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until, Each each) {
    std::vector<std::int64_t> days;
    if (std::string why = days_between(db, since, until, days); !why.empty()) return why;
    for (std::size_t k = 0; k < days.size(); k += batch_days) {
        history_facts batch;
        const std::size_t end = std::min(days.size(), k + batch_days);
        if (std::string why = load_batch(db, days[k], days[end - 1], batch); !why.empty()) return why;
        each(batch);
    }
    return {};
}

}  // namespace

std::string read_open_calls(sqlite3* db, history_facts& facts) {
    statement q(db, "SELECT id, open_call FROM source ORDER BY id");
    while (q.step() == SQLITE_ROW) {
        open_call call;
        // The blob's view lasts only until the next step, so it is decoded within its row. One
        // unreadable call ends the reading with an error instead of being left out of the totals.
        if (!load_open_call(q.blob(1), call))
            return "the call left open in source " + std::to_string(q.integer(0)) + " cannot be read";
        settle_fact(facts, call.piece);
    }
    if (q.failed != SQLITE_OK) return "cannot read the sources: " + sqlite_message(db);
    return {};
}

std::string add_open_calls(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                           report_series& series) {
    // An open call's day is known only once its saved bytes are decoded, so the query cannot apply
    // the window; the calls are settled first and the unwanted days erased after.
    history_facts open;
    if (std::string why = read_open_calls(db, open); !why.empty()) return why;
    const bool window = since || until;
    // Without a window nothing is erased. With one, both special keys go, as do days outside the
    // bounds: for `since` 100 and no `until`, day 99 goes and day 100 stays. A missing bound
    // becomes the type's extreme and so excludes nothing.
    std::erase_if(open.days, [&](const auto& day) {
        return window && (day.first <= before_calls_key || day.first < since.value_or(INT64_MIN) ||
                          day.first > until.value_or(INT64_MAX));
    });
    add_facts_to_series(series, open);
    return {};
}

std::string read_facts(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                       report_series& series, bool with_open_calls) {
    // On an error `series` may already hold some batches, so it is not a complete result then.
    if (std::string why = each_batch(db, since, until, [&](const history_facts& b) { add_facts_to_series(series, b); });
        !why.empty())
        return why;
    return with_open_calls ? add_open_calls(db, since, until, series) : std::string();
}

std::string load_facts(sqlite3* db, std::optional<std::int64_t> since, std::optional<std::int64_t> until,
                       history_facts& facts) {
    // Batches share no days, so merge can move them over whole. For a key already in `facts`,
    // merge keeps the old day while `calls` still grows, so start from empty facts. Open calls are
    // not included.
    return each_batch(db, since, until, [&](history_facts& batch) {
        facts.calls += batch.calls;
        facts.days.merge(batch.days);
    });
}

}  // namespace talvor
