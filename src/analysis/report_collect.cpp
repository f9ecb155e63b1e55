#include "analysis/report_parts.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "analysis/line_words.h"
#include "analysis/report_adding.h"
#include "analysis/date_window.h"
#include "analysis/report_count.h"

namespace talvor {

using namespace report_adding;

namespace {

// The bucket of `sample` in class c's window; -1 outside it.
int rate_bucket(speed_class c, std::uint32_t sample) {
    const rate_window w = window_of(c);
    if (sample < w.lowest || sample > w.highest) return -1;
    return static_cast<int>(std::uint64_t{sample - w.lowest} * rate_buckets / (w.highest - w.lowest + 1));
}

// The rarer doings of a line, out of count_report_line's way: most lines that come to it
// only count.

// The call's first " called at " line (its " called at " at `at`, npos: to be looked
// for): the caller's name, and the time and the date, which the record has just taken
// from the line.
[[gnu::noinline]] void take_call_time(call_piece& piece, std::string_view line, const call_stats& stats,
                                      std::size_t at) {
    if (at == std::string_view::npos) at = line.find(phrase_rules[call_time_rule].phrase);
    piece.called_at = true;
    piece.name.assign(line.substr(0, at));
    piece.moment.time = stats.last_time;
    piece.moment.date.assign(stats.last_date);  // the record's 8, but for a four-digit year they cut
    if (const fixed_text<2>& more = stats.last_date_more; more.size > 0 && more.data[0] >= '0' && more.data[0] <= '9')
        [[unlikely]] piece.moment.date.assign(call_date_text(line, at));
}

void take_file(name_list& names, std::uint32_t& unnamed, std::string_view line, std::string_view phrase) {
    std::string_view word;
    if (line_words::word_after(line, phrase, word))
        names.add(word);
    else
        add(unnamed, 1);
}

[[gnu::noinline]] void take_speeds(call_piece& piece, std::string_view line) {
    line_words::each_speed(line, [&](std::string_view speed) {
        if (speed.size() <= most_speed_digits)
            piece.speeds.push_back(speed_key(speed));
        else
            piece.long_speeds.add(speed);
    });
}

// A transfer line's rate, in the bucket of the record's speed class, or kept as each
// class would take it while the class is not known.
[[gnu::noinline]] void take_rate(call_piece& piece, speed_class known, std::uint32_t sample) {
    if (known != speed_class::none) {
        if (const int b = rate_bucket(known, sample); b >= 0) {
            const auto k = static_cast<std::size_t>(known) - 1;
            add(piece.rates[k][static_cast<std::size_t>(b)], 1);
            piece.rated_buckets |= std::uint64_t{1} << (k * rate_buckets + static_cast<std::size_t>(b));
        }
        return;
    }
    for (const speed_class c : report_rate_classes)
        if (const int b = rate_bucket(c, sample); b >= 0) {
            add(piece.unclassed[static_cast<std::size_t>(c) - 1][static_cast<std::size_t>(b)], 1);
            piece.rated = true;
        }
}

// Four bytes of a line as one number, and the same of a text: a line's first word is
// told by one comparison.
consteval std::uint32_t word(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
std::uint32_t word_at(std::string_view line, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(line[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(line[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(line[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(line[at + 3])) << 24;
}

// The digits at the start of `text`, at most `most` of them, as a number; none where
// there is no digit or more than `most`.
std::optional<std::uint64_t> number_at(std::string_view text, std::size_t most) {
    std::size_t n = 0;
    std::uint64_t value = 0;
    for (; n < text.size() && text[n] >= '0' && text[n] <= '9'; ++n) {
        if (n == most) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[n] - '0');
    }
    if (n == 0) return std::nullopt;
    return value;
}

// A transfer line's bytes, from where its direction stands (" D/L " or " U/L " at
// `way`): "NAME 460927 bytes, ...", "NAME aborted after 1234 bytes, ..." for what an
// aborted one moved; one without a byte count is counted as such.
void take_bytes(call_piece& piece, std::string_view line, std::size_t way) {
    // The file's name ends at the next blank (a comma before it: no byte count follows).
    const std::string_view after = line.substr(way + 5);
    const void* blank = std::memchr(after.data(), ' ', after.size());
    std::size_t at =
        blank != nullptr ? static_cast<std::size_t>(static_cast<const char*>(blank) - line.data()) : line.size();
    constexpr std::string_view aborted = " aborted after ";
    if (line.substr(at).starts_with(aborted)) at += aborted.size() - 1;
    std::uint64_t bytes = 0;
    std::size_t digits = 0;
    if (at < line.size()) ++at;  // the blank
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at, ++digits)
        bytes = bytes * 10 + static_cast<std::uint64_t>(line[at] - '0');
    if (digits == 0 || digits > 15 || !line.substr(at).starts_with(" bytes"))
        add(piece.transfers_without_bytes, 1);
    else if (line[way + 1] == 'D')
        piece.counts.download_bytes += bytes;
    else
        piece.counts.upload_bytes += bytes;
}

// The transfer line whose protocol's name ends before the first blank from `from`: its
// direction follows.
void take_transfer(call_piece& piece, std::string_view line, std::size_t from) {
    std::size_t way = from;
    while (way + 5 <= line.size() && line[way] != ' ') ++way;
    if (way + 5 > line.size()) return;
    if (const std::uint32_t w = word_at(line, way + 1); w == word("D/L ") || w == word("U/L "))
        take_bytes(piece, line, way);
}

// A line of 12 bytes or more whose first byte may begin one the phrases do not find
// (may_say_more): the minutes used, an ending, a transfer's bytes.
[[gnu::noinline]] void take_more(call_piece& piece, std::string_view line) {
    auto ending = [&](std::string_view phrase, call_ending e) {
        if (line.starts_with(phrase)) piece.ending = e;
    };
    switch (word_at(line, 0)) {
    case word("Minu"): {
        constexpr std::string_view minutes = "Minutes used: ";
        if (!line.starts_with(minutes)) return;
        if (const std::optional<std::uint64_t> n = number_at(line.substr(minutes.size()), 9))
            add(piece.counts.minutes, static_cast<std::uint32_t>(*n));
        else
            add(piece.minutes_unread, 1);
        return;
    }
    case word("Logg"): return ending("Logged off normally", call_ending::normal);
    case word("Carr"): return ending("Carrier lost", call_ending::carrier_lost);
    case word("Time"): return ending("Time limit reached, logged off", call_ending::time_limit);
    case word("No a"): return ending("No activity log off", call_ending::no_activity);
    case word("Hung"): return ending("Hung up after 3 password failures", call_ending::password_failures);
    case word("Zmod"):
    case word("Ymod"):
    case word("Xmod"):
        if (line[4] == 'e' && line[5] == 'm') take_transfer(piece, line, 6);
        return;
    case word("Exte"): {
        constexpr std::string_view external = "External file transfer: ";
        if (line.starts_with(external)) take_transfer(piece, line, external.size());
        return;
    }
    default: return;
    }
}

}  // namespace

void count_report_line(report_part& part, const call_stats& stats, std::string_view line, const rules_acted& acted) {
    if ((acted.low >> caller_rule & 1) != 0) begin_call(part);
    call_piece& piece = part.has_call ? part.tail : part.head;
    if (!piece.open) return;  // dropped by the date window
    if ((acted.low >> call_time_rule & 1) != 0 && !piece.called_at)
        take_call_time(piece, line, stats, called_at_of(acted));
    auto act = [&](int r) {
        const counter c = phrase_rules[static_cast<std::size_t>(r)].counter;
        const auto k = static_cast<std::size_t>(c);
        switch (c) {
        case counter::new_callers: add(piece.counts.new_users, 1); return;
        case counter::downloads:
            add(piece.counts.downloads, 1);
            take_file(piece.downloads, piece.unnamed_downloads, line, "Downloaded ");
            return;
        case counter::uploads:
            add(piece.counts.uploads, 1);
            take_file(piece.uploads, piece.unnamed_uploads, line, "Uploaded ");
            return;
        case counter::doors_run:
            add(piece.counts.doors, 1);
            add(piece.doors.runs, 1);
            piece.door_lines = true;
            return;
        case counter::messages_left: add(piece.counts.messages, 1); return;
        case counter::bad_returns:
            add(piece.counts.bad_returns, 1);
            add(piece.doors.bad_returns, 1);
            piece.door_lines = true;
            return;
        case counter::local_logons: add(piece.local_logons, 1); return;
        default: break;
        }
        if (k >= static_cast<std::size_t>(counter::first_door)) {
            add(piece.doors.letters[k - static_cast<std::size_t>(counter::first_door)], 1);
            piece.door_lines = true;
        } else if (piece.node == 0) {
            piece.node = static_cast<int>(k - static_cast<std::size_t>(counter::first_node)) + 1;
        }
    };
    for (std::uint64_t bits = acted.low & report_rules[0]; bits != 0; bits &= bits - 1) act(__builtin_ctzll(bits));
    if ((acted.low >> executed_door_rule & 1) != 0)  // the door letters come with it (line_rules.h)
        for (std::uint64_t bits = acted.high & report_rules[1]; bits != 0; bits &= bits - 1)
            act(64 + __builtin_ctzll(bits));
    if ((acted.high >> (speed_word_bit - 64) & 1) != 0) take_speeds(piece, line);
    if (const std::uint32_t sample = transfer_sample_of(acted); sample != 0) take_rate(piece, stats.speed_class, sample);
    if (may_say_more(line)) take_more(piece, line);
}

void say_more(report_part& part, std::string_view line) {
    call_piece& piece = part.has_call ? part.tail : part.head;
    if (piece.open) take_more(piece, line);
}

void drop_open_call(report_part& part) {
    call_piece& piece = part.has_call ? part.tail : part.head;
    restart(piece, piece.begun);
    piece.open = false;
}

void skip_call(report_part& part) {
    begin_call(part);
    drop_open_call(part);
}

}  // namespace talvor
