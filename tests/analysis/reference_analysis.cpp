#include "reference_analysis.h"

#include <cstdlib>
#include <cstring>

#include "analysis/calendar.h"

namespace talvor::reference {

namespace {

void paint(console& con, int left, int row, std::int32_t value) {
    window(con, left, row, left + 5, row);
    cprintf(con, "%d", value);
}

std::string from(const std::string& line, std::size_t at, std::size_t count) {
    return at < line.size() ? line.substr(at, count) : std::string();
}

}  // namespace

void scan_line(console& con, call_stats& s, const std::string& line) {
    const char* text = line.c_str();
    auto rule = [&](const char* phrase, std::int32_t& counter, int left, int row) {
        if (std::strstr(text, phrase) == nullptr) return false;
        bump(counter);
        paint(con, left, row, counter);
        return true;
    };
    auto door = [&](const char* phrase, std::int32_t& counter, int left, int row) {
        if (rule(phrase, counter, left, row)) s.door_line_pending = true;
    };

    if (std::strstr(text, "CALLER #") != nullptr) {
        bump(s.callers);
        const char* hash = std::strchr(text, '#');
        s.caller_number.assign(std::string(hash + 1).substr(0, 8));
        window(con, 37, 2, 50, 2);
        cprintf(con, "%s", s.caller_number.c_str());
        paint(con, 10, 4, s.callers);
    }
    if (const char* at = std::strstr(text, " called at ")) {
        const auto p = static_cast<std::size_t>(at - text);
        s.last_time.assign(from(line, p + 11, 8));
        s.last_date.assign(from(line, p + 23, 8));
        window(con, 57, 2, 65, 2);
        cprintf(con, "%s", s.last_date.c_str());
        window(con, 72, 2, 80, 2);
        cprintf(con, "%s", s.last_time.c_str());
        if (!s.have_first_call) {
            s.first_date = s.last_date;
            s.first_time = s.last_time;
            s.have_first_call = true;
        }
    }
    rule("LOCAL LOG ON", s.local_logons, 10, 5);
    rule("at 300 baud", s.speed_calls[0], 10, 6);
    if (rule("at 1200 baud", s.speed_calls[1], 25, 6)) s.speed_class = speed_class::s1200;
    if (rule("at 2400 baud", s.speed_calls[2], 40, 6)) s.speed_class = speed_class::s2400;
    rule("at 4800 baud", s.speed_calls[3], 55, 6);
    if (rule("at 9600 baud", s.speed_calls[4], 70, 6)) s.speed_class = speed_class::s9600;
    rule("at 12000 baud", s.speed_calls[5], 10, 7);
    if (rule("at 14400 baud", s.speed_calls[6], 25, 7)) s.speed_class = speed_class::s14400;
    rule("at 16800 baud", s.speed_calls[7], 40, 7);
    rule("at 19200 baud", s.speed_calls[8], 55, 7);
    rule("at 38400 baud", s.speed_calls[9], 70, 7);
    rule("at 300 bps", s.speed_calls[0], 10, 6);
    if (rule("at 1200 bps", s.speed_calls[1], 25, 6)) s.speed_class = speed_class::s1200;
    if (rule("at 2400 bps", s.speed_calls[2], 40, 6)) s.speed_class = speed_class::s2400;
    rule("at 4800 bps", s.speed_calls[3], 55, 6);
    if (rule("at 9600 bps", s.speed_calls[4], 70, 6)) s.speed_class = speed_class::s9600;
    rule("at 12000 bps", s.speed_calls[5], 10, 7);
    if (rule("at 14400 bps", s.speed_calls[6], 25, 7)) s.speed_class = speed_class::s14400;
    rule("at 16800 bps", s.speed_calls[7], 40, 7);
    rule("at 19200 bps", s.speed_calls[8], 55, 7);
    rule("at 38400 bps", s.speed_calls[9], 70, 7);
    rule("using Node 1", s.node_calls[0], 25, 4);
    rule("using Node 2", s.node_calls[1], 40, 4);
    rule("using Node 3", s.node_calls[2], 55, 4);
    rule("using Node 4", s.node_calls[3], 70, 4);
    rule("using Node 5", s.node_calls[4], 25, 5);
    rule("using Node 6", s.node_calls[5], 40, 5);
    rule("using Node 7", s.node_calls[6], 55, 5);
    rule("using Node 8", s.node_calls[7], 70, 5);
    rule("Message deleted", s.deleted_msgs, 35, 10);
    rule("External file transfer", s.ext_xfers, 15, 11);
    rule("Downloaded", s.downloads, 15, 10);
    rule("Error Correction Connection", s.error_corr, 55, 12);
    rule("ANSI Color Graphics Selected", s.used_ansi, 55, 10);
    rule("Incorrect password", s.invalid_pw, 75, 9);
    rule("Executed Door", s.doors_run, 54, 17);
    rule("msg entered", s.messages_left, 35, 9);
    rule("Bulletin No.", s.bulletins_read, 55, 9);
    rule("Uploaded", s.uploads, 15, 9);
    rule("Improper return from door", s.bad_returns, 74, 17);
    rule("Requested CHAT", s.sysop_pages, 35, 12);
    rule("NEW USER ADDED", s.new_callers, 15, 12);
    rule("Comment left for Sysop", s.comments, 35, 11);
    rule("Changed phone number", s.phone_changes, 75, 11);
    rule("Changed password", s.changed_pw, 75, 10);
    rule("Entered node chat", s.node_chats, 55, 11);
    rule("No activity log off", s.sleep_timeouts, 75, 12);
    rule("LAKOTA used", s.lakota_runs, 50, 18);
    rule("began SFMail", s.sfmail_runs, 61, 18);
    rule("Opened DOOR JetMail", s.jetmail_runs, 74, 18);
    door("Executed Door A", s.door_runs[0], 4, 19);
    door("Executed Door B", s.door_runs[1], 4, 20);
    door("Executed Door C", s.door_runs[2], 4, 21);
    door("Executed Door D", s.door_runs[3], 14, 19);
    door("Executed Door E", s.door_runs[4], 14, 20);
    door("Executed Door F", s.door_runs[5], 14, 21);
    door("Executed Door H", s.door_runs[6], 24, 19);
    door("Executed Door I", s.door_runs[7], 24, 20);
    door("Executed Door J", s.door_runs[8], 24, 21);
    door("Executed Door K", s.door_runs[9], 34, 19);
    door("Executed Door L", s.door_runs[10], 34, 20);
    door("Executed Door M", s.door_runs[11], 34, 21);
    door("Executed Door N", s.door_runs[12], 44, 19);
    door("Executed Door O", s.door_runs[13], 44, 20);
    door("Executed Door P", s.door_runs[14], 44, 21);
    door("Executed Door R", s.door_runs[15], 54, 19);
    door("Executed Door S", s.door_runs[16], 54, 20);
    door("Executed Door T", s.door_runs[17], 54, 21);
    door("Executed Door U", s.door_runs[18], 64, 19);
    door("Executed Door V", s.door_runs[19], 64, 20);
    door("Executed Door W", s.door_runs[20], 64, 21);
    door("Executed Door X", s.door_runs[21], 74, 19);
    door("Executed Door Y", s.door_runs[22], 74, 20);
    door("Executed Door Z", s.door_runs[23], 74, 21);

    if (s.door_line_pending) {
        s.door_line_pending = false;
        window(con, 1, 17, 39, 17);
        cprintf(con, "%s", text);
    }
}

void sample_rate(console& con, call_stats& s, const std::string& line) {
    if (line.empty()) return;
    const char first = line[0];
    if (first != 'Z' && first != 'z' && first != 'E' && first != 'e') return;
    std::string rate;
    if (const char* bps = std::strstr(line.c_str(), "bps")) rate = from(line, static_cast<std::size_t>(bps - line.c_str()) + 4, 4);
    const auto sample = static_cast<std::uint32_t>(std::atol(rate.c_str()));
    rate_class* target = nullptr;
    std::uint32_t lowest = 0;
    std::uint32_t highest = 0;
    switch (s.speed_class) {
    case speed_class::s1200: target = &s.rate_1200; lowest = 50; highest = 200; break;
    case speed_class::s2400: target = &s.rate_2400; lowest = 80; highest = 500; break;
    case speed_class::s9600: target = &s.rate_9600; lowest = 500; highest = 1250; break;
    case speed_class::s14400: target = &s.rate_14400; lowest = 800; highest = 4500; break;
    case speed_class::none: break;
    }
    if (target != nullptr && sample >= lowest && sample <= highest) {
        if (sample > target->max) target->max = sample;
        ++target->samples;
        target->sum += sample;
        target->average = static_cast<std::uint32_t>(target->sum / target->samples);
    }
    window(con, 1, 15, 80, 15);
    cprintf(con, "BPS:avg/max \xFE 1200:%lu/%lu \xFE 2400:%lu/%lu \xFE 9600:%lu/%lu \xFE 14400:%lu/%lu   ",
            static_cast<unsigned long>(s.rate_1200.average), static_cast<unsigned long>(s.rate_1200.max),
            static_cast<unsigned long>(s.rate_2400.average), static_cast<unsigned long>(s.rate_2400.max),
            static_cast<unsigned long>(s.rate_9600.average), static_cast<unsigned long>(s.rate_9600.max),
            static_cast<unsigned long>(s.rate_14400.average), static_cast<unsigned long>(s.rate_14400.max));
}

void show_daily_averages(console& con, call_stats& s) {
    s.day_span = days_between(s.first_date.view(), s.last_date.view());
    const std::int64_t divisor = s.day_span == 0 ? 1 : s.day_span;
    window(con, 23, 13, 28, 13);
    cprintf(con, "%-4d", static_cast<std::int32_t>(s.callers / divisor));
    window(con, 47, 13, 52, 13);
    cprintf(con, "%-4d", static_cast<std::int32_t>(s.downloads / divisor));
    window(con, 72, 13, 77, 13);
    cprintf(con, "%-4d", static_cast<std::int32_t>(s.doors_run / divisor));
    if (s.day_span == 0) s.day_span = 1;
}

}  // namespace talvor::reference
