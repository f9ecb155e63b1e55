#include "driver/options.h"

#include <getopt.h>

#include <optional>
#include <string_view>

#include "record/quoting.h"

namespace talvor {

namespace {

// Values above 255 name options that have no short form.
enum option_id : int {
    opt_help = 256,
    opt_version,
    opt_html,
    opt_json,
    opt_threads,
    opt_since,
    opt_until,
    opt_days,
};

constexpr int most_threads = 1024;
constexpr int most_days = 100000;  // some 270 years

constexpr ::option long_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"html", required_argument, nullptr, opt_html},
    {"json", required_argument, nullptr, opt_json},
    {"threads", required_argument, nullptr, opt_threads},
    {"since", required_argument, nullptr, opt_since},
    {"until", required_argument, nullptr, opt_until},
    {"days", required_argument, nullptr, opt_days},
    {nullptr, 0, nullptr, 0},
};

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

// The day of --since or --until; the message when it is no date.
std::string take_day(std::optional<day_number>& day, const char* option, const char* text) {
    day = parse_day(text);
    if (day && std::string_view(text).find(' ') == std::string_view::npos) return {};
    return std::string("talvor: option '") + option + "' takes a date as MM-DD-YY or MM-DD-YYYY, not " + quoted_name(text);
}

// The window as a whole: --days stands alone, --since is not after --until.
std::string check_window(const date_window& w) {
    if (w.days > 0 && (w.since || w.until)) return "talvor: option '--days' cannot be given with '--since' or '--until'";
    if (w.since && w.until && *w.since > *w.until)
        return "talvor: the date of '--since' (" + format_day(*w.since) + ") is after that of '--until' (" +
               format_day(*w.until) + ")";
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

std::string parse_options(int argc, char** argv, options& out) {
    out = options{};
    ::opterr = 0;
    ::optind = 0;  // 0, not 1: getopt starts afresh, so a second parse sees a whole command line
    int id;
    while ((id = ::getopt_long(argc, argv, short_options, long_options, nullptr)) != -1) {
        switch (id) {
        case 'h':
        case opt_help:  // like GNU programs, the first of these answers at once
            out.what = options::request::help;
            return {};
        case opt_version:
            out.what = options::request::version;
            return {};
        case opt_html:
            if (::optarg[0] == '\0' || std::string_view(::optarg) == "-")
                return "talvor: option '--html' needs the name of a file";
            out.html_file = ::optarg;
            break;
        case opt_json:
            if (::optarg[0] == '\0') return "talvor: option '--json' needs the name of a file, or - for standard output";
            out.json_file = ::optarg;
            break;
        case opt_threads:
            out.threads = whole_number(::optarg, most_threads);
            if (out.threads == 0)
                return "talvor: option '--threads' takes a whole number from 1 to " + std::to_string(most_threads) +
                       ", not " + quoted_name(::optarg);
            break;
        case opt_since:
        case opt_until:
            if (std::string error = take_day(id == opt_since ? out.window.since : out.window.until,
                                             id == opt_since ? "--since" : "--until", ::optarg);
                !error.empty())
                return error;
            break;
        case opt_days:
            out.window.days = whole_number(::optarg, most_days);
            if (out.window.days == 0)
                return "talvor: option '--days' takes a whole number from 1 to " + std::to_string(most_days) +
                       ", not " + quoted_name(::optarg);
            break;
        case ':':
            return "talvor: option " + quoted_name(named_option(::optopt, argv[::optind - 1])) + " requires a value";
        default:
            if (::optopt >= 256)
                return "talvor: option " + quoted_name(named_option(::optopt, argv[::optind - 1])) + " takes no value";
            if (::optopt != 0) return "talvor: unknown option " + quoted_name(std::string("-") + static_cast<char>(::optopt));
            return "talvor: unknown or ambiguous option " + quoted_name(named_option(0, argv[::optind - 1]));
        }
    }
    for (int i = ::optind; i < argc; ++i) out.operands.emplace_back(argv[i]);
    return check_window(out.window);
}

}  // namespace talvor
