#include "driver/options.h"

#include <getopt.h>

#include <array>
#include <ctime>
#include <iterator>
#include <optional>
#include <string_view>

#include "record/quoting.h"

namespace talvor {

namespace {

// Values above 255 name options that have no short form.
enum option_id : int {
    opt_help = 256,
    opt_version,
    opt_threads,
    opt_since,
    opt_until,
    opt_days,
    opt_month,
    opt_charset,
    opt_keep_if_no_call,
    opt_anonymous,
    opt_title,
    opt_history,
    opt_import,
    opt_check,
    opt_history_accept,
    opt_history_wal,
    opt_history_wait,
    opt_output,  // the output of row k of output_rows is opt_output + k
};

constexpr int most_threads = 1024;
constexpr int most_days = 100000;  // some 270 years
constexpr int most_wait = 86400;

constexpr ::option fixed_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"threads", required_argument, nullptr, opt_threads},
    {"since", required_argument, nullptr, opt_since},
    {"until", required_argument, nullptr, opt_until},
    {"days", required_argument, nullptr, opt_days},
    {"month", required_argument, nullptr, opt_month},
    {"charset", required_argument, nullptr, opt_charset},
    {"keep-if-no-call", no_argument, nullptr, opt_keep_if_no_call},
    {"anonymous", no_argument, nullptr, opt_anonymous},
    {"title", required_argument, nullptr, opt_title},
    {"history", required_argument, nullptr, opt_history},
    {"import", no_argument, nullptr, opt_import},
    {"check", no_argument, nullptr, opt_check},
    {"history-accept", no_argument, nullptr, opt_history_accept},
    {"history-wal", no_argument, nullptr, opt_history_wal},
    {"history-wait", required_argument, nullptr, opt_history_wait},
};

// The options getopt_long takes: the fixed ones and one for each output, ended by zeros.
constexpr std::array<::option, std::size(fixed_options) + output_rows.size() + 1> long_options = [] {
    std::array<::option, std::size(fixed_options) + output_rows.size() + 1> all{};
    std::size_t n = 0;
    for (const ::option& o : fixed_options) all[n++] = o;
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        all[n++] = {output_rows[k].option, required_argument, nullptr, opt_output + static_cast<int>(k)};
    return all;
}();

// The value of an output's option: the message when it names nothing it may.
std::string take_output(std::string& to, std::size_t k, const char* text) {
    const output_row& row = output_rows[k];
    const std::string_view t(text);
    if (t.empty() || (t == "-" && row.dash == output_row::dash::refused))
        return std::string("talvor: option '--") + row.option + "' needs " + row.value;
    to = text;
    return {};
}

// Leading ':' reports a missing value as ':' rather than '?'; '-' is not given, so
// options and operands may be mixed as GNU programs allow. -h is --help.
constexpr const char* short_options = ":h";

// A whole number from 1 to `most`, in decimal, nothing else; 0 where it is not.
int whole_number(const char* text, int most) {
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + (*c - '0');
        if (value > most) return 0;
    }
    return value;
}

// The day of --since or --until, the log's way (MM-DD-YY, MM-DD-YYYY), ISO 8601's
// (YYYY-MM-DD), or "today" or "yesterday"; the message when it is no date.
std::string take_day(std::optional<day_number>& day, const char* option, const char* text, day_number today) {
    const std::string_view t(text);
    if (t == "today")
        day = today;
    else if (t == "yesterday")
        day = today - 1;
    else if (!(day = parse_iso_day(t)) && t.find(' ') == std::string_view::npos)
        day = parse_day(t);
    if (day) return {};
    return std::string("talvor: option '") + option +
           "' takes a date as MM-DD-YY, MM-DD-YYYY, YYYY-MM-DD, today or yesterday, not " + quoted_name(text);
}

// The days of --month: YYYY-MM, "this" or "last" (the month before this one).
std::string take_month(date_window& w, const char* text, day_number today) {
    const std::string_view t(text);
    std::optional<std::pair<day_number, day_number>> month;
    if (t == "this")
        month = month_of(today);
    else if (t == "last")
        month = month_before(today);
    else
        month = parse_iso_month(t);
    if (!month) return "talvor: option '--month' takes a month as YYYY-MM, this or last, not " + quoted_name(text);
    w.since = month->first;
    w.until = month->second;
    return {};
}

// The window as a whole: --days and --month stand alone, --since is not after --until.
std::string check_date_window(const date_window& w, bool month, bool since_or_until) {
    if (month && (since_or_until || w.days > 0))
        return "talvor: option '--month' cannot be given with '--since', '--until' or '--days'";
    if (w.days > 0 && (w.since || w.until)) return "talvor: option '--days' cannot be given with '--since' or '--until'";
    if (w.since && w.until && *w.since > *w.until)
        return "talvor: the date of '--since' (" + format_day(*w.since) + ") is after that of '--until' (" +
               format_day(*w.until) + ")";
    return {};
}

// The title of --title: UTF-8 of 1 to most_title_characters characters, none of them a
// control character (it goes into the page as text, and a tab, line feed or escape
// there is a mistake or a trick); the message when it is not.
std::string take_title(std::string& to, const char* text) {
    const std::string_view t(text);
    std::size_t characters = 0;
    for (std::size_t k = 0; k < t.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(t[k]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool utf8 = length != 0 && k + length <= t.size();
        for (std::size_t m = 1; utf8 && m < length; ++m) {
            const auto more = static_cast<unsigned char>(t[k + m]);
            utf8 = (more & 0xC0) == 0x80;
            code = code << 6 | (more & 0x3F);
        }
        // Not the shortest form, a surrogate, past the last code point.
        utf8 = utf8 && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
               !(code >= 0xD800 && code <= 0xDFFF);
        if (!utf8) return "talvor: option '--title' takes UTF-8 text, not " + quoted_name(text);
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            return "talvor: option '--title' takes no control characters (tabs, line feeds, escapes), not " +
                   quoted_name(text);
        k += length;
    }
    if (characters == 0 || characters > most_title_characters)
        return "talvor: option '--title' takes a title of 1 to " + std::to_string(most_title_characters) +
               " characters, not one of " + std::to_string(characters);
    to = text;
    return {};
}

// The option getopt_long stopped at, as a message names it: "-x", or "--name" without
// any "=value" typed after it.
std::string named_option(int short_or_id, const char* argument) {
    if (short_or_id > 0 && short_or_id < 256 && argument[0] == '-' && argument[1] != '-')
        return std::string("-") + static_cast<char>(short_or_id);
    for (const ::option& o : long_options)
        if (o.name != nullptr && o.val == short_or_id) return std::string("--") + o.name;
    std::string text = argument;
    return text.substr(0, text.find('='));
}

}  // namespace

bool options::to_standard_output() const {
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        if (to_standard_output(k)) return true;
    return false;
}

bool options::reporting() const {
    for (std::size_t k = 0; k < output_rows.size(); ++k)
        if (output_rows[k].reported && !outputs[k].empty()) return true;
    return false;
}

day_number local_today() {
    const std::time_t now = std::time(nullptr);
    std::tm here{};
    if (::localtime_r(&now, &here) == nullptr) return 0;
    return calendar_day(here.tm_year + 1900, here.tm_mon + 1, here.tm_mday).value_or(0);
}

std::string parse_options(int argc, char** argv, options& out, day_number today) {
    out = options{};
    bool month = false, since_or_until = false;
    ::opterr = 0;
    ::optind = 0;  // 0, not 1: getopt starts afresh, so a second parse sees a whole command line
    int id;
    while ((id = ::getopt_long(argc, argv, short_options, long_options.data(), nullptr)) != -1) {
        switch (id) {
        case 'h':
        case opt_help:  // like GNU programs, the first of these answers at once
            out.what = options::request::help;
            return {};
        case opt_version:
            out.what = options::request::version;
            return {};
        case opt_threads:
            out.threads = whole_number(::optarg, most_threads);
            if (out.threads == 0)
                return "talvor: option '--threads' takes a whole number from 1 to " + std::to_string(most_threads) +
                       ", not " + quoted_name(::optarg);
            break;
        case opt_since:
        case opt_until:
            if (std::string error = take_day(id == opt_since ? out.dates.since : out.dates.until,
                                             id == opt_since ? "--since" : "--until", ::optarg, today);
                !error.empty())
                return error;
            since_or_until = true;
            break;
        case opt_charset:
            out.charset = glyph_set_named(::optarg);
            if (!out.charset)
                return "talvor: option '--charset' takes utf-8, cp437 or ascii, not " + quoted_name(::optarg);
            break;
        case opt_month:
            if (std::string error = take_month(out.dates, ::optarg, today); !error.empty()) return error;
            month = true;
            break;
        case opt_keep_if_no_call:
            out.keep_if_no_call = true;
            break;
        case opt_anonymous:
            out.anonymous = true;
            break;
        case opt_title:
            if (std::string error = take_title(out.title, ::optarg); !error.empty()) return error;
            break;
        case opt_history:
            if (*::optarg == '\0') return "talvor: option '--history' needs the store's file";
            out.history = ::optarg;
            break;
        case opt_import:
            out.import = true;
            break;
        case opt_check:
            out.check = true;
            break;
        case opt_history_accept:
            out.history_accept = true;
            break;
        case opt_history_wal:
            out.history_wal = true;
            break;
        case opt_history_wait:
            out.history_wait = whole_number(::optarg, most_wait);
            if (out.history_wait == 0 && std::string_view(::optarg) != "0")
                return "talvor: option '--history-wait' takes a whole number of seconds from 0 to " +
                       std::to_string(most_wait) + ", not " + quoted_name(::optarg);
            break;
        case opt_days:
            out.dates.days = whole_number(::optarg, most_days);
            if (out.dates.days == 0)
                return "talvor: option '--days' takes a whole number from 1 to " + std::to_string(most_days) +
                       ", not " + quoted_name(::optarg);
            break;
        case ':':
            // Some getopt_long (mingw-w64's) say so too for a value given to an option that takes none.
            if (std::string_view(argv[::optind - 1]).find('=') != std::string_view::npos)
                return "talvor: option " + quoted_name(named_option(::optopt, argv[::optind - 1])) + " takes no value";
            return "talvor: option " + quoted_name(named_option(::optopt, argv[::optind - 1])) + " requires a value";
        default:
            if (id >= opt_output && id < opt_output + static_cast<int>(output_rows.size())) {
                const auto k = static_cast<std::size_t>(id - opt_output);
                if (std::string error = take_output(out.outputs[k], k, ::optarg); !error.empty()) return error;
                break;
            }
            if (::optopt >= 256)
                return "talvor: option " + quoted_name(named_option(::optopt, argv[::optind - 1])) + " takes no value";
            if (::optopt != 0) return "talvor: unknown option " + quoted_name(std::string("-") + static_cast<char>(::optopt));
            return "talvor: unknown or ambiguous option " + quoted_name(named_option(0, argv[::optind - 1]));
        }
    }
    for (int i = ::optind; i < argc; ++i) out.operands.emplace_back(argv[i]);
    // Standard output carries one output whole, or it could not be told apart.
    std::string on_stdout;
    for (std::size_t k = 0; k < output_rows.size(); ++k) {
        if (!out.to_standard_output(k)) continue;
        if (!on_stdout.empty())
            return "talvor: options '--" + on_stdout + "' and '--" + output_rows[k].option +
                   "' cannot both be - (standard output carries one of them)";
        on_stdout = output_rows[k].option;
    }
    if ((out.import || out.check || out.history_accept || out.history_wal) && out.history.empty())
        return std::string("talvor: option '--") +
               (out.import ? "import" : out.check ? "check" : out.history_accept ? "history-accept" : "history-wal") +
               "' needs '--history'";
    if (out.import && out.check) return "talvor: options '--import' and '--check' cannot be given together";
    if (out.check && !out.operands.empty()) return "talvor: option '--check' takes no log";
    if (out.import && out.operands.empty()) return "talvor: option '--import' needs the logs to add";
    if (out.import)
        for (const std::string& output : out.outputs)
            if (!output.empty()) return "talvor: option '--import' writes no output (run --history on the log for them)";
    return check_date_window(out.dates, month, since_or_until);
}

}  // namespace talvor
