/*
 * Analyses one log line at a time, adding what it finds to a call_stats record and painting the
 * changed figures on a console. The scan raises the counters and leaves the connection's speed
 * class and the first and last call dates in the record. The rate sampler then reads that speed
 * class to choose a bucket, and the daily averages divide the totals by the days between those
 * dates, so both depend on earlier scans. Every print sets its own window first and relies on
 * nothing an earlier print left on the console.
 */
#include "reference_analysis.h"

#include <cstdlib>
#include <cstring>

#include "analysis/calendar.h"

namespace talvor::reference {

namespace {

// The window is six cells wide on one row, left to left + 5, so a counter at column 10 owns
// columns 10 to 15.
void paint(console& con, int left, int row, std::int32_t value) {
    window(con, left, row, left + 5, row);
    cprintf(con, "%d", value);
}

// substr throws when its start lies past the end, so a line cut off too early yields an empty
// string here instead of an exception.
std::string from(const std::string& line, std::size_t at, std::size_t count) {
    return at < line.size() ? line.substr(at, count) : std::string();
}

}  // namespace

// The tests are independent, not alternatives: one line can raise several counters, and where two
// tests set the same field the later one wins. The search stops at the first NUL byte in the line.
void scan_line(console& con, call_stats& s, const std::string& line) {
    const char* text = line.c_str();
    // Counts a line once however often the phrase occurs in it, and paints the value after the
    // increase. The result tells the caller whether to act further, as the speed classes and the
    // door echo do.
    auto rule = [&](const char* phrase, std::int32_t& counter, int left, int row) {
        if (std::strstr(text, phrase) == nullptr) return false;
        bump(counter);
        paint(con, left, row, counter);
        return true;
    };
    bool door_line_pending = false;
    // Only notes that an echo is due; it is printed once after all the tests, even if several door
    // phrases match.
    auto door = [&](const char* phrase, std::int32_t& counter, int left, int row) {
        if (rule(phrase, counter, left, row)) door_line_pending = true;
    };

    if (std::strstr(text, "CALLER #") != nullptr) {
        bump(s.counts[counter::callers]);
        // The phrase itself contains a '#', so strchr cannot return null here. At most eight
        // characters after it are kept, fewer at the line's end.
        const char* hash = std::strchr(text, '#');
        s.caller_number.assign(std::string(hash + 1).substr(0, 8));
        window(con, 37, 2, 50, 2);
        cprintf(con, "%s", s.caller_number.c_str());
        paint(con, 10, 4, s.counts[counter::callers]);
    }
    if (const char* at = std::strstr(text, " called at ")) {
        const auto p = static_cast<std::size_t>(at - text);
        // The phrase is 11 characters, the time 8 and " on " 4, which puts the date at p + 23. In
        // "Ann called at 09:15:00 on 10-04-93" p is 3, the time starts at 14 and the date at 26.
        s.last_time.assign(from(line, p + 11, 8));
        s.last_date.assign(from(line, p + 23, 8));
        window(con, 57, 2, 65, 2);
        cprintf(con, "%s", s.last_date.c_str());
        window(con, 72, 2, 80, 2);
        cprintf(con, "%s", s.last_time.c_str());
        // Set once and then left alone, since the first date is the fixed start of the span used
        // for the daily averages.
        if (!s.have_first_call) {
            s.first_date = s.last_date;
            s.first_time = s.last_time;
            s.have_first_call = true;
        }
    }
    rule("LOCAL LOG ON", s.counts[counter::local_logons], 10, 5);
    rule("at 300 baud", s.counts[speed_counter(0)], 10, 6);
    // Only 1200, 2400, 9600 and 14400 set the class. Other speeds are counted but leave the
    // earlier class standing, so samples after them still go to that class.
    if (rule("at 1200 baud", s.counts[speed_counter(1)], 25, 6)) s.speed_class = speed_class::s1200;
    if (rule("at 2400 baud", s.counts[speed_counter(2)], 40, 6)) s.speed_class = speed_class::s2400;
    rule("at 4800 baud", s.counts[speed_counter(3)], 55, 6);
    if (rule("at 9600 baud", s.counts[speed_counter(4)], 70, 6)) s.speed_class = speed_class::s9600;
    rule("at 12000 baud", s.counts[speed_counter(5)], 10, 7);
    if (rule("at 14400 baud", s.counts[speed_counter(6)], 25, 7)) s.speed_class = speed_class::s14400;
    rule("at 16800 baud", s.counts[speed_counter(7)], 40, 7);
    rule("at 19200 baud", s.counts[speed_counter(8)], 55, 7);
    rule("at 38400 baud", s.counts[speed_counter(9)], 70, 7);
    // The bps spellings share counters and screen places with the baud ones above. The blank after
    // the number keeps "at 1200 bps" from matching "at 12000 bps".
    rule("at 300 bps", s.counts[speed_counter(0)], 10, 6);
    if (rule("at 1200 bps", s.counts[speed_counter(1)], 25, 6)) s.speed_class = speed_class::s1200;
    if (rule("at 2400 bps", s.counts[speed_counter(2)], 40, 6)) s.speed_class = speed_class::s2400;
    rule("at 4800 bps", s.counts[speed_counter(3)], 55, 6);
    if (rule("at 9600 bps", s.counts[speed_counter(4)], 70, 6)) s.speed_class = speed_class::s9600;
    rule("at 12000 bps", s.counts[speed_counter(5)], 10, 7);
    if (rule("at 14400 bps", s.counts[speed_counter(6)], 25, 7)) s.speed_class = speed_class::s14400;
    rule("at 16800 bps", s.counts[speed_counter(7)], 40, 7);
    rule("at 19200 bps", s.counts[speed_counter(8)], 55, 7);
    rule("at 38400 bps", s.counts[speed_counter(9)], 70, 7);
    rule("using Node 1", s.counts[node_counter(0)], 25, 4);
    rule("using Node 2", s.counts[node_counter(1)], 40, 4);
    rule("using Node 3", s.counts[node_counter(2)], 55, 4);
    rule("using Node 4", s.counts[node_counter(3)], 70, 4);
    rule("using Node 5", s.counts[node_counter(4)], 25, 5);
    rule("using Node 6", s.counts[node_counter(5)], 40, 5);
    rule("using Node 7", s.counts[node_counter(6)], 55, 5);
    rule("using Node 8", s.counts[node_counter(7)], 70, 5);
    rule("Message deleted", s.counts[counter::deleted_msgs], 35, 10);
    rule("External file transfer", s.counts[counter::ext_xfers], 15, 11);
    rule("Downloaded", s.counts[counter::downloads], 15, 10);
    rule("Error Correction Connection", s.counts[counter::error_corr], 55, 12);
    rule("ANSI Color Graphics Selected", s.counts[counter::used_ansi], 55, 10);
    rule("Incorrect password", s.counts[counter::invalid_pw], 75, 9);
    // Matches any door line, so "Executed Door A" raises this total as well as its own letter's
    // counter below. This test alone asks for no echo.
    rule("Executed Door", s.counts[counter::doors_run], 54, 17);
    rule("msg entered", s.counts[counter::messages_left], 35, 9);
    rule("Bulletin No.", s.counts[counter::bulletins_read], 55, 9);
    rule("Uploaded", s.counts[counter::uploads], 15, 9);
    rule("Improper return from door", s.counts[counter::bad_returns], 74, 17);
    rule("Requested CHAT", s.counts[counter::sysop_pages], 35, 12);
    rule("NEW USER ADDED", s.counts[counter::new_callers], 15, 12);
    rule("Comment left for Sysop", s.counts[counter::comments], 35, 11);
    rule("Changed phone number", s.counts[counter::phone_changes], 75, 11);
    rule("Changed password", s.counts[counter::changed_pw], 75, 10);
    rule("Entered node chat", s.counts[counter::node_chats], 55, 11);
    rule("No activity log off", s.counts[counter::sleep_timeouts], 75, 12);
    rule("LAKOTA used", s.counts[counter::lakota_runs], 50, 18);
    rule("began SFMail", s.counts[counter::sfmail_runs], 61, 18);
    rule("Opened DOOR JetMail", s.counts[counter::jetmail_runs], 74, 18);
    door("Executed Door A", s.counts[door_counter(0)], 4, 19);
    door("Executed Door B", s.counts[door_counter(1)], 4, 20);
    door("Executed Door C", s.counts[door_counter(2)], 4, 21);
    door("Executed Door D", s.counts[door_counter(3)], 14, 19);
    door("Executed Door E", s.counts[door_counter(4)], 14, 20);
    door("Executed Door F", s.counts[door_counter(5)], 14, 21);
    // The letters skip G, and later Q, so from here the counter index is not the letter's place in
    // the alphabet: H is 6 and R is 15.
    door("Executed Door H", s.counts[door_counter(6)], 24, 19);
    door("Executed Door I", s.counts[door_counter(7)], 24, 20);
    door("Executed Door J", s.counts[door_counter(8)], 24, 21);
    door("Executed Door K", s.counts[door_counter(9)], 34, 19);
    door("Executed Door L", s.counts[door_counter(10)], 34, 20);
    door("Executed Door M", s.counts[door_counter(11)], 34, 21);
    door("Executed Door N", s.counts[door_counter(12)], 44, 19);
    door("Executed Door O", s.counts[door_counter(13)], 44, 20);
    door("Executed Door P", s.counts[door_counter(14)], 44, 21);
    door("Executed Door R", s.counts[door_counter(15)], 54, 19);
    door("Executed Door S", s.counts[door_counter(16)], 54, 20);
    door("Executed Door T", s.counts[door_counter(17)], 54, 21);
    door("Executed Door U", s.counts[door_counter(18)], 64, 19);
    door("Executed Door V", s.counts[door_counter(19)], 64, 20);
    door("Executed Door W", s.counts[door_counter(20)], 64, 21);
    door("Executed Door X", s.counts[door_counter(21)], 74, 19);
    door("Executed Door Y", s.counts[door_counter(22)], 74, 20);
    door("Executed Door Z", s.counts[door_counter(23)], 74, 21);

    if (door_line_pending) {
        window(con, 1, 17, 39, 17);
        // The line goes in as an argument, never as the format, because a percent sign in the log
        // would otherwise be read as a conversion.
        cprintf(con, "%s", text);
    }
}

// Takes a sample only from lines starting with Z or E in either case. Such a line repaints the
// rates row even when its sample is rejected; other lines change nothing.
void sample_rate(console& con, call_stats& s, const std::string& line) {
    if (line.empty()) return;
    const char first = line[0];
    if (first != 'Z' && first != 'z' && first != 'E' && first != 'e') return;
    std::string rate;
    // Skips "bps" and one character more, then takes four: "bps: 300 cps" gives " 300" and
    // "bps:4500 cps" gives "4500". atol passes over the leading blank. Without "bps" the text
    // stays empty and the sample is 0, below every class's lowest rate.
    if (const char* bps = std::strstr(line.c_str(), "bps")) rate = from(line, static_cast<std::size_t>(bps - line.c_str()) + 4, 4);
    const auto sample = static_cast<std::uint32_t>(std::atol(rate.c_str()));
    rate_class* target = nullptr;
    std::uint32_t lowest = 0;
    std::uint32_t highest = 0;
    switch (s.speed_class) {
    // Both limits are inclusive: at 2400, 80 and 500 count while 79 and 501 do not.
    case speed_class::s1200: target = &s.rate_1200; lowest = 50; highest = 200; break;
    case speed_class::s2400: target = &s.rate_2400; lowest = 80; highest = 500; break;
    case speed_class::s9600: target = &s.rate_9600; lowest = 500; highest = 1250; break;
    case speed_class::s14400: target = &s.rate_14400; lowest = 800; highest = 4500; break;
    // Leaves target null, so a sample seen before any class is set is dropped.
    case speed_class::none: break;
    }
    if (target != nullptr && sample >= lowest && sample <= highest) {
        if (sample > target->max) target->max = sample;
        ++target->samples;
        target->sum += sample;
        // The sample count was raised just above, so the divisor is at least 1. The division
        // truncates: 80, 122 and 123 sum to 325 and average 108.
        target->average = static_cast<std::uint32_t>(target->sum / target->samples);
    }
    window(con, 1, 15, 80, 15);
    // The blank after each \xFE is needed: a hex escape takes in every hex digit that follows, so
    // the digits of 1200 would become part of it.
    cprintf(con, "BPS:avg/max \xFE 1200:%lu/%lu \xFE 2400:%lu/%lu \xFE 9600:%lu/%lu \xFE 14400:%lu/%lu   ",
            static_cast<unsigned long>(s.rate_1200.average), static_cast<unsigned long>(s.rate_1200.max),
            static_cast<unsigned long>(s.rate_2400.average), static_cast<unsigned long>(s.rate_2400.max),
            static_cast<unsigned long>(s.rate_9600.average), static_cast<unsigned long>(s.rate_9600.max),
            static_cast<unsigned long>(s.rate_14400.average), static_cast<unsigned long>(s.rate_14400.max));
}

void show_daily_averages(console& con, call_stats& s) {
    s.day_span = days_between(s.first_date.view(), s.last_date.view());
    // Calls that all fall on one day give a span of 0; dividing by 1 then shows the plain totals.
    // Otherwise the quotient is truncated, so 7 calls over 2 days show 3.
    const std::int64_t divisor = s.day_span == 0 ? 1 : s.day_span;
    window(con, 23, 13, 28, 13);
    cprintf(con, "%-4d", static_cast<std::int32_t>(s.counts[counter::callers] / divisor));
    window(con, 47, 13, 52, 13);
    cprintf(con, "%-4d", static_cast<std::int32_t>(s.counts[counter::downloads] / divisor));
    window(con, 72, 13, 77, 13);
    cprintf(con, "%-4d", static_cast<std::int32_t>(s.counts[counter::doors_run] / divisor));
    // Done last, so the record ends up holding the same divisor the three figures were worked out
    // with.
    if (s.day_span == 0) s.day_span = 1;
}

}  // namespace talvor::reference
