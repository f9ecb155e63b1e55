// Nanoseconds per log line of the analysis (count_line) over a realistic caller log and
// over lines full of near misses, and of the plain reference the tests hold it against
// (which paints every cell of the line as well).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/phrase_finder.h"
#include "analysis/sample_rate.h"
#include "reference_analysis.h"

namespace {

using talvor::call_stats;
using talvor::console;

// snprintf returns the length the whole text would have, not what it stored, so a formatted text
// must stay below 256 bytes. An encoding error comes back negative and gives an empty string
// instead of a huge size.
std::string format(const char* f, auto... args) {
    char text[256];
    const int n = std::snprintf(text, sizeof text, f, args...);
    return std::string(text, static_cast<std::size_t>(n < 0 ? 0 : n));
}

// A caller log of some weeks: calls with their connect lines, then what each caller did.
std::vector<std::string> realistic_log(std::size_t count) {
    // The fixed seed makes a build generate the same log on each run, so its timings stay
    // comparable. The count plays no part in the draws, so a larger count only continues the same
    // log.
    std::mt19937 rng(1993);
    // Gives 0 to n - 1, so n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto chance = [&](int percent) { return pick(100) < percent; };
    const char* names[] = {"JOHN SMITH", "Mary Jones", "BOB WILSON", "Alice Brown", "TOM HARDY", "Sam Carter",
                           "LINDA GRAY", "Pete Miller", "SYSOP", "Dave Kowalski"};
    const char* files[] = {"PKZ204G.EXE", "DOOM12.ZIP", "QMODEM.ZIP", "NEWS0393.TXT", "TELIX322.ZIP",
                           "GIFS.ARJ", "BASSUTIL.ZIP", "MOVIES.LST"};
    const char* idle[] = {"Read messages in conference %d", "Listed files in area %d", "Joined conference %d",
                          "Searched files for *.ZIP in area %d", "Time left: %d minutes", "Viewed file list %d",
                          "Paged sysop, no answer after %d tries"};
    // Repeated entries are weights: 2400 and 14400 stand twice among the ten and are drawn about
    // 20% of the time each, the others about 10%.
    const int speeds[] = {1200, 2400, 2400, 9600, 14400, 14400, 16800, 4800, 19200, 38400};
    std::vector<std::string> log;
    int day = 1;
    int month = 3;
    int caller = 1000;
    while (log.size() < count) {
        // The day advances only when the draw succeeds, because && skips ++day otherwise. Stopping
        // at 28 keeps each date real in any month: day 28 of month 12 goes to day 1 of month 12 %
        // 12 + 1 = 1.
        if (chance(10) && ++day > 28) day = 1, month = month % 12 + 1;
        const char* name = names[pick(10)];
        const int hour = pick(24), minute = pick(60);
        log.push_back(format("CALLER #%d %s called at %02d:%02d:%02d on %02d-%02d-93", ++caller, name, hour, minute,
                             pick(60), month, day));
        if (chance(5)) {
            log.push_back("LOCAL LOG ON");
        } else {
            const int speed = speeds[pick(10)];
            log.push_back(format(chance(50) ? "Connected at %d baud" : "Connect at %d bps", speed));
            if (speed >= 9600 && chance(70)) log.push_back("Error Correction Connection");
        }
        if (chance(60)) log.push_back("ANSI Color Graphics Selected");
        if (chance(5)) log.push_back("NEW USER ADDED");
        if (chance(3)) log.push_back("Incorrect password");
        log.push_back(format("%s using Node %d", name, 1 + pick(8)));
        // Between 3 and 14 events for each call.
        for (int events = 3 + pick(12); events > 0; --events) {
            // One draw decides the event, and the rising bounds below turn it into shares: under
            // 30 is 30%, 30 to 44 is 15%, 86 alone is 1%, and the last branch takes 91 to 99, or
            // 9%. Moving one bound changes the share on both sides of it.
            const int what = pick(100);
            const char* file = files[pick(8)];
            if (what < 30) {
                // The text of the idle table is itself the format, so each entry must hold exactly
                // one %d and no other conversion.
                log.push_back(format(idle[pick(7)], 1 + pick(9)));
            } else if (what < 45) {
                log.push_back(format("Downloaded %s", file));
                log.push_back(format("Z %s %d bps,%4d cps", file, speeds[pick(10)], 100 + pick(1600)));
            } else if (what < 50) {
                log.push_back(format("Uploaded %s", file));
                log.push_back(format("E %s %d bps,%4d cps", file, speeds[pick(10)], 100 + pick(1600)));
            } else if (what < 60) {
                log.push_back(format("Bulletin No. %d read", 1 + pick(12)));
            } else if (what < 70) {
                log.push_back(format("msg entered to %s", names[pick(10)]));
            } else if (what < 73) {
                log.push_back("Message deleted");
            } else if (what < 82) {
                log.push_back(format("Executed Door %c", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[pick(26)]));
                if (chance(10)) log.push_back("Improper return from door");
            } else if (what < 84) {
                log.push_back("Comment left for Sysop");
            } else if (what < 86) {
                log.push_back("Requested CHAT");
            } else if (what < 87) {
                log.push_back("Entered node chat");
            } else if (what < 88) {
                log.push_back(chance(50) ? "Changed password" : "Changed phone number");
            } else if (what < 90) {
                // The second chance is drawn only if the first fails, so the three texts get about
                // 33%, 33.5% and 33.5%.
                log.push_back(chance(33) ? "LAKOTA used" : chance(50) ? "began SFMail" : "Opened DOOR JetMail");
            } else if (what < 91) {
                log.push_back("External file transfer protocol selected");
            } else {
                log.push_back(format("Time limit: %d minutes remaining", pick(60)));
            }
        }
        log.push_back(chance(10) ? "No activity log off"
                                 : format("%s logged off at %02d:%02d", name, hour, (minute + 10) % 60));
    }
    // Calls are added whole and overshoot the count, so the last one may be cut short. The exact
    // size matters: the benchmarks wrap their index with a mask.
    log.resize(count);
    return log;
}

// Lines crowded with near misses: every anchor and stem of the classifier, cut or bent.
std::vector<std::string> near_miss_lines(std::size_t count) {
    const char* misses[] = {
        "Executed Dor K", "executed Door K", "Executed Door G", "Executed Door q", "Executed  Door",
        "using Node 9", "using node 3", "using Nodes", "at 2400 baaud", "at 2401 baud", "at 24000 baud",
        "at  2400 baud", "bps bps", " ba", " bp", "CALLER ", "CALLER#", "caller #", "R #", " called at",
        "called at ", "d a d a", "LOCAL LOG", "L L L", "Downloade", "Dow", "Upl", "Uploade", "Message delete",
        "msg enter", "Bulletin No", "n No", "Improper retur", "Requested CHA", "NEW USER ADDE",
        "Comment left for Sys", "Changed phone numbe", "Changed passwor", "Entered node cha",
        "No activity log of", "LAKOTA use", "began SFMai", "Opened DOOR JetMai", "Error Correction Connectio",
        "ANSI Color Graphics Selecte", "Incorrect passwor", "External file transfe", "d D", "g N", "W U", "I C",
        "A u", "SFM", "Err", "Ext", "Ent", "Inc", "Imp", "Com", "Cha", "Mes", "Bul", "Req", "msg", "No "};
    constexpr int miss_count = sizeof misses / sizeof misses[0];
    std::mt19937 rng(76);
    std::vector<std::string> lines;
    while (lines.size() < count) {
        std::string line;
        // The limit is drawn anew on each test, so lengths vary: a line below 40 bytes always
        // grows, one of 60 stops when the draw is 20 or less (21 chances in 50), and one of 89 or
        // more always stops.
        while (line.size() < 40 + rng() % 50) {
            line += misses[rng() % miss_count];
            line += ' ';
        }
        // A piece can begin as late as byte 88 and run past 95, so this cut bounds the line and
        // may itself split a piece.
        lines.push_back(line.substr(0, 95));
    }
    return lines;
}

// Lines laid out one after another in one block, as the log reader hands them out
// (with room to read past the last one, as the reader's block has).
struct line_block {
    // The views in lines point into this string, so it must not change once they are made, and a
    // copied line_block would hold views into the block it was copied from.
    std::string bytes;
    std::vector<std::string_view> lines;

    explicit line_block(const std::vector<std::string>& from) {
        for (const std::string& line : from) bytes += line + "\n";
        bytes.append(talvor::line_padding, '\0');
        // The views are made in a second pass, after the last append, because a growing string can
        // move its bytes and leave earlier views dangling. The extra 1 steps over the line feed:
        // three lines of 40 bytes start at 0, 41 and 82.
        std::size_t at = 0;
        for (const std::string& line : from) {
            lines.emplace_back(bytes.data() + at, line.size());
            at += line.size() + 1;
        }
    }
};

// The block is built on the first call and kept, so repeated runs of a benchmark share it. Callers
// fetch it before their timed loop, which keeps the building out of the figures.
const std::vector<std::string_view>& realistic() {
    static const line_block block(realistic_log(1 << 14));
    return block.lines;
}

const std::vector<std::string_view>& adversarial() {
    static const line_block block(near_miss_lines(1 << 14));
    return block.lines;
}

// Lines of the caller log made 40 bytes long (cut, or lengthened with a tail that
// holds no phrase), keeping those with `phrases` phrases: typical lines of that length.
std::vector<std::string> forty_byte_lines(int phrases) {
    std::vector<std::string> lines;
    for (const std::string& line : realistic_log(1 << 15)) {
        // The tail is long enough that even the shortest log line passes 40 bytes, so the resize
        // below only cuts and never fills with zero bytes. Phrases are counted after the cut,
        // since it can remove the end of one.
        std::string text = line + " -- area 3, 42 minutes left ............";
        text.resize(40);
        const talvor::phrase_matches m = talvor::find_phrases(text);
        // Rule bits are numbered across both words, with 64 as bit 0 of high. The speed word's bit
        // is cleared because it is not to count as a phrase.
        const std::uint64_t high_rules = m.high & ~(std::uint64_t{1} << (talvor::speed_word_bit - 64));
        if (__builtin_popcountll(m.low) + __builtin_popcountll(high_rules) == phrases) lines.push_back(text);
        if (lines.size() == (1u << 14)) break;
    }
    // Too few matches are made up by repeating the first, which keeps the size a power of two. At
    // least one line must have matched, because front() needs an element.
    lines.resize(1u << 14, lines.front());
    return lines;
}

const std::vector<std::string_view>& forty_bytes_no_phrase() {
    static const line_block block(forty_byte_lines(0));
    return block.lines;
}

const std::vector<std::string_view>& forty_bytes_one_phrase() {
    static const line_block block(forty_byte_lines(1));
    return block.lines;
}

struct run_state {
    console con;
    call_stats stats;
    // A constant 655360 bytes stands in for a free-memory query, so the figure is the same in each
    // run.
    run_state() { con.memory = [] { return std::uint64_t{640} << 10; }; }
};

template <const std::vector<std::string_view>& (*Lines)()>
void per_line_analysis(benchmark::State& state) {
    const auto& lines = Lines();
    run_state run;
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask replaces a division and works only because each line set holds 1 << 14 entries:
        // index 16384 & 16383 is 0 again. The stats are not reset on wrapping, so counts build up
        // over the whole run.
        const std::string_view line = lines[i++ & (lines.size() - 1)];
        benchmark::DoNotOptimize(talvor::count_line(run.stats, line));
        // Makes the compiler treat memory as read here, so the counter updates cannot be dropped
        // or put off past the iteration.
        benchmark::ClobberMemory();
    }
    // One item is one line, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations());
}

// The same as the read loop calls it: on lines of the block, which may be read past their end.
template <const std::vector<std::string_view>& (*Lines)()>
void per_padded_line_analysis(benchmark::State& state) {
    const auto& lines = Lines();
    run_state run;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string_view line = lines[i++ & (lines.size() - 1)];
        // Pass only views into a line_block here: reading past a line then lands in the next line
        // or, after the last, in the padding.
        benchmark::DoNotOptimize(talvor::count_padded_line(run.stats, line));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

template <const std::vector<std::string_view>& (*Lines)()>
void per_line_reference(benchmark::State& state) {
    const auto& lines = Lines();
    run_state run;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string_view line = lines[i++ & (lines.size() - 1)];
        // This copy is inside the timed loop, so the reference's figure includes making a string
        // for each line.
        const std::string text(line);
        talvor::reference::scan_line(run.con, run.stats, text);
        talvor::reference::sample_rate(run.con, run.stats, text);
        talvor::reference::show_daily_averages(run.con, run.stats);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The finder is a template argument, so each one gets its own loop and a direct call. The padded
// finder relies on the lines lying in a line_block.
template <const std::vector<std::string_view>& (*Lines)(), talvor::phrase_matches (*Find)(std::string_view)>
void phrase_finding(benchmark::State& state) {
    const auto& lines = Lines();
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Find(lines[i++ & (lines.size() - 1)]));
    state.SetItemsProcessed(state.iterations());
}

template <const std::vector<std::string_view>& (*Lines)()>
void sample_only(benchmark::State& state) {
    const auto& lines = Lines();
    run_state run;
    // Nothing in this loop classifies a connect line, so the speed class is set by hand once and
    // sample_rate is timed with that state.
    run.stats.speed_class = talvor::speed_class::s9600;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(talvor::sample_rate(run.stats, lines[i++ & (lines.size() - 1)]));
        benchmark::ClobberMemory();
    }
}

void line_length(benchmark::State& state, const std::vector<std::string_view>& lines) {
    std::size_t total = 0;
    for (const std::string_view line : lines) total += line.size();
    // The loop measures nothing useful; it is there because a benchmark must run its state loop to
    // be reported. The result is the counter below, which turns time per line into time per byte.
    for (auto _ : state) benchmark::DoNotOptimize(total);
    state.counters["mean_bytes"] = static_cast<double>(total) / static_cast<double>(lines.size());
}

}  // namespace

BENCHMARK(per_line_analysis<realistic>);
BENCHMARK(per_line_analysis<adversarial>);
BENCHMARK(per_line_analysis<forty_bytes_no_phrase>);
BENCHMARK(per_line_analysis<forty_bytes_one_phrase>);
BENCHMARK(per_padded_line_analysis<realistic>);
BENCHMARK(per_padded_line_analysis<adversarial>);
BENCHMARK(per_padded_line_analysis<forty_bytes_no_phrase>);
BENCHMARK(per_padded_line_analysis<forty_bytes_one_phrase>);
BENCHMARK(per_line_reference<realistic>);
BENCHMARK(per_line_reference<adversarial>);
BENCHMARK(per_line_reference<forty_bytes_no_phrase>);
BENCHMARK(per_line_reference<forty_bytes_one_phrase>);
BENCHMARK(phrase_finding<realistic, talvor::find_phrases>);
BENCHMARK(phrase_finding<realistic, talvor::find_phrases_portable>);
BENCHMARK(phrase_finding<adversarial, talvor::find_phrases>);
BENCHMARK(phrase_finding<adversarial, talvor::find_phrases_portable>);
BENCHMARK(phrase_finding<forty_bytes_no_phrase, talvor::find_phrases>);
BENCHMARK(phrase_finding<forty_bytes_one_phrase, talvor::find_phrases>);
BENCHMARK(phrase_finding<realistic, talvor::find_phrases_padded>);
BENCHMARK(phrase_finding<adversarial, talvor::find_phrases_padded>);
BENCHMARK(phrase_finding<forty_bytes_no_phrase, talvor::find_phrases_padded>);
BENCHMARK(phrase_finding<forty_bytes_one_phrase, talvor::find_phrases_padded>);
BENCHMARK(sample_only<realistic>);
BENCHMARK(sample_only<forty_bytes_no_phrase>);
// Only these two sets need their mean length reported, as the others are 40 bytes throughout.
BENCHMARK_CAPTURE(line_length, realistic, realistic());
BENCHMARK_CAPTURE(line_length, adversarial, adversarial());

BENCHMARK_MAIN();
