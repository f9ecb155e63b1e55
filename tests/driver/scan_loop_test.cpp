// The scan against a plain reference that repaints every cell after every line (the
// painting as it was before the screen became a view of the record): the same screen
// model, cells, attributes, window, cursor and cursor shape, wherever it can be seen.
// The painters are held against it at random observation points of random and
// adversarial logs (pauses included), and the read loop of a whole run at its frames
// and at the line where a key stops it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/count_line.h"
#include "analysis/line_copies.h"
#include "analysis/phrase_finder.h"
#include "analysis/reference_analysis.h"
#include "analysis/stats_fields.h"
#include "support/scripted_keys.h"
#include "driver/reference_reader.h"
#include "driver/run.h"
#include "record/call_stats.h"
#include "screen/averages.h"
#include "screen/live_screen.h"
#include "screen/plain_readouts.h"
#include "screen/progress.h"
#include "screen/screen_text.h"
#include "screen/status_screen.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::padded_copy;
using testing::quiet_console;
using testing::reference_piece;
using testing::same_screen;
using testing::scripted_keys;
using testing::screen_dump;
using testing::temp_dir;
using testing::write_file;

std::uint64_t memory_now = 600 * 1024;
std::uint64_t current_memory() { return memory_now; }

// A caller log with everything that leaves traces on the screen: caller numbers of every
// length, dates that move on (the averages shrink), jump back and come cut short, door
// lines of every length, rates that lose digits, transfer lines in both cases, long
// lines that arrive in pieces, carriage returns, NULs and empty lines.
std::string make_log(unsigned seed, int calls) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const others[] = {
        "LOCAL LOG ON", "Error Correction Connection", "ANSI Color Graphics Selected", "Uploaded NEW.ARJ",
        "Read Bulletin No. 8", "Logged off normally", "Minutes used: 8", "Public msg entered to All",
        "Executed Door", "Improper return from door", "Message deleted", "NEW USER ADDED", "Executed Door G",
        "LAKOTA used, 82 messages packed", "began SFMail", "Opened DOOR JetMail", "Requested CHAT",
    };
    static const char* const speeds[] = {"300", "1200", "2400", "4800", "9600", "12000", "14400", "16800", "19200",
                                         "38400", "7200"};
    std::string log;
    int day = 1, month = 1;
    auto add = [&](std::string line) {
        switch (pick(30)) {
        case 0: line = std::string(static_cast<std::size_t>(95 * (1 + pick(2)) + pick(3) - 1), 'x') + line; break;
        case 1: line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1)), 1, '\r'); break;
        case 2: line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1)), 1, '\0'); break;
        case 3: log += "\n"; break;
        default: break;
        }
        log += line + (pick(6) == 0 ? "\n" : "\r\n");
    };
    for (int c = 0; c < calls; ++c) {
        std::string number = std::to_string(pick(2) ? pick(100) : pick(100000000));
        if (pick(20) == 0) number = "##" + number + " and more";
        add("CALLER #" + number);
        if (pick(4) == 0) {  // the date moves on, or back, or is cut short
            day += 1 + pick(40);
            if (pick(10) == 0) day -= 60;
            month = 1 + (month + day / 28) % 12;
            day = 1 + (day % 28 + 28) % 28;
        }
        std::string date = (month < 10 ? "0" : "") + std::to_string(month) + "-" + (day < 10 ? "0" : "") +
                           std::to_string(day) + "-93";
        if (pick(30) == 0) date = date.substr(0, static_cast<std::size_t>(pick(8)));
        add("Some One called at 1" + std::to_string(pick(10)) + ":0" + std::to_string(pick(10)) + ":00 on " + date);
        add(std::string("Connected at ") + speeds[pick(11)] + (pick(2) ? " baud" : " bps") + " using Node " +
            std::to_string(1 + pick(9)));
        for (int n = pick(12); n > 0; --n) {
            switch (pick(6)) {
            case 0: add(others[pick(static_cast<int>(std::size(others)))]); break;
            case 1: {
                add("Downloaded FILE.ZIP");
                const int rate = pick(3) ? pick(5000) : pick(300);
                add(std::string(1, "ZEze"[pick(4)]) + "modem D/L FILE.ZIP 1 bytes, 9600 bps:" + std::to_string(rate) +
                    " cps");
                break;
            }
            case 2: {  // a door line of any length, echoed on row 17
                std::string line = std::string("Executed Door ") + "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[pick(26)];
                line += std::string(static_cast<std::size_t>(pick(90)), static_cast<char>('a' + pick(26)));
                add(line);
                break;
            }
            case 3: add(std::string(1, "ZEze"[pick(4)])); break;
            default: add(others[pick(static_cast<int>(std::size(others)))] + std::string(" ") + std::to_string(n)); break;
            }
        }
    }
    return log;
}

struct differential_case {
    const char* what;
    std::string log;
    std::int32_t start;  // every counter and the line number
    int mean_gap;        // lines between two observations, on average
};

// Returns the number of observations made.
int hold_painting_against_reference(const differential_case& c, unsigned seed) {
    const std::vector<reference_piece> pieces = testing::reference_pieces(c.log);
    console fast = quiet_console(current_memory), plain = quiet_console(current_memory);
    call_stats fast_stats, plain_stats;
    testing::start_status_screen(fast, fast_stats, static_cast<std::int64_t>(c.log.size()), c.start);
    testing::start_status_screen(plain, plain_stats, static_cast<std::int64_t>(c.log.size()), c.start);
    if (c.start != 0) fast_stats.line_number = plain_stats.line_number = c.start;
    live_screen live;
    start_live_screen(live, fast, fast_stats);
    std::mt19937 rng(seed);
    int observations = 0;
    auto observe = [&](std::size_t line, const char* when) {
        ++observations;
        if (!same_screen(fast.model, plain.model))
            ADD_FAILURE() << c.what << ": " << when << " line " << line + 1 << "\npainted:\n"
                          << screen_dump(fast.model) << "\nreference:\n"
                          << screen_dump(plain.model);
        return !::testing::Test::HasFailure();
    };
    bool first = true;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const reference_piece& piece = pieces[i];
        testing::plain_progress(plain, plain_stats, piece.position);
        if (rng() % static_cast<unsigned>(4 * c.mean_gap) == 0) {  // a pause on this line
            paint_live_screen(fast, live, fast_stats, piece.position);
            show_progress(fast, progress_percent(piece.position, fast_stats.log_length));
            if (!observe(i, "paused before")) return observations;
        }
        memory_now = (std::uint64_t{1} << (10 + i / 7 % 30)) + i * 4093;
        testing::plain_line(plain, plain_stats, piece.text);
        bump(fast_stats.line_number);
        const rules_acted acted = count_padded_line(fast_stats, padded_copy(piece.text).view);
        if (first || leaves_traces(acted)) note_line(live, fast_stats, changes_of(acted), piece.text);
        first = false;
        if (rng() % static_cast<unsigned>(c.mean_gap) == 0) {
            paint_live_screen(fast, live, fast_stats, piece.position);
            if (!observe(i, "frame after")) return observations;
        }
    }
    paint_live_screen(fast, live, fast_stats, pieces.empty() ? 0 : pieces.back().position);
    observe(pieces.size() - 1, "end of the scan after");
    // The end of the run settles the span; the records are then the same.
    settle_day_span(fast_stats);
    show_daily_averages(fast, fast_stats);
    reference::show_daily_averages(plain, plain_stats);
    EXPECT_EQ(testing::all_fields(fast_stats), testing::all_fields(plain_stats)) << c.what;
    observe(pieces.size() - 1, "averages at the end of the run after");
    return observations;
}

TEST(ScanLoop, PaintingFromTheRecordIsWhatPaintingEveryLineShows) {
    const differential_case cases[] = {
        {"a log, observed every few lines", make_log(1, 6000), 0, 3},
        {"a log, observed now and then", make_log(2, 6000), 0, 40},
        {"a log, observed after every line", make_log(3, 3000), 0, 1},
        {"counters passing four digits", make_log(4, 3000), 9'950, 5},
        {"counters passing six digits", make_log(5, 3000), 99'900, 7},
        {"counters and line number passing the largest 32-bit number", make_log(6, 4000), INT_MAX - 3000, 4},
        {"counters and line number passing it, seldom observed", make_log(7, 4000), INT_MAX - 3000, 200},
        {"negative counters growing shorter", make_log(8, 3000), -1'000'500, 6},
        {"negative counters through zero", make_log(9, 3000), -10'050, 3},
        {"an empty log", "", 0, 1},
        {"one line without a line end", "CALLER #12", 0, 1},
        {"text after a Ctrl-Z is not read", make_log(10, 200) + "\x1a" + make_log(11, 50), 0, 2},
    };
    int observations = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        observations += hold_painting_against_reference(cases[k], static_cast<unsigned>(k));
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GE(observations, 100'000);
}

// The read loop of a whole run: its frames (a view that takes every frame it is
// offered) and the pause and stop of scripted keys, against the reference's model at
// the same line.
struct frame_checker final : console_view {
    std::function<void(screen_model&)> check_frame;
    bool offered = false;
    bool frame_due() override { return offered = true; }
    void present(screen_model& m, bool) override {
        if (offered) check_frame(m);
        offered = false;
    }
    void stdout_written(screen_model&) override {}
};

struct key_checker final : key_source {
    scripted_keys keys;
    std::function<void()> on_key;
    bool key_waiting() override { return keys.key_waiting(); }
    int read_key() override {
        on_key();
        return keys.read_key();
    }
};

TEST(ScanLoop, TheReadLoopShowsFramesAndKeyStopsAsEveryLinePaintedWould) {
    memory_now = 700 * 1024;
    const std::string log = make_log(21, 12000);
    const std::vector<reference_piece> pieces = testing::reference_pieces(log);
    ASSERT_GT(pieces.size(), 3u * lines_between_frame_looks);
    const int pause_at = 700, stop_at = static_cast<int>(pieces.size()) - 500;
    // The reference's model after the lines of the frames, and after the progress of the
    // pieces the keys come at.
    std::map<std::size_t, screen_model> after_line, after_progress;
    {
        console plain = quiet_console(current_memory);
        call_stats stats;
        testing::start_status_screen(plain, stats, static_cast<std::int64_t>(log.size()));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            testing::plain_progress(plain, stats, pieces[i].position);
            if (i == pause_at || i == static_cast<std::size_t>(stop_at)) after_progress[i] = plain.model;
            testing::plain_line(plain, stats, pieces[i].text);
            if ((i + 1) % lines_between_frame_looks == 0) after_line[i + 1] = plain.model;
        }
    }
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", log);
    console con;
    con.memory = current_memory;
    con.stdout_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    frame_checker view;
    key_checker keys;
    keys.keys = scripted_keys({{pause_at, 'p'}, {pause_at, 'x'}, {stop_at, 'Q'}});
    con.view = &view;
    con.keys = &keys;
    int frames = 0, key_reads = 0;
    view.check_frame = [&](screen_model& m) {
        const std::size_t line = static_cast<std::size_t>(++frames) * lines_between_frame_looks;
        ASSERT_EQ(after_line.count(line), 1u) << line;
        EXPECT_TRUE(same_screen(m, after_line[line])) << "frame after line " << line << "\n"
                                                      << screen_dump(m) << "\n" << screen_dump(after_line[line]);
    };
    keys.on_key = [&] {
        // Each key is read at the poll of the piece it stops or pauses, whose progress
        // is painted: the pause's two keys at piece pause_at + 1, the stop at stop_at + 1.
        const std::size_t piece = ++key_reads <= 2 ? pause_at : stop_at;
        EXPECT_TRUE(same_screen(con.model, after_progress[piece]))
            << "key " << key_reads << " at piece " << piece + 1 << "\n" << screen_dump(con.model) << "\n"
            << screen_dump(after_progress[piece]);
    };
    options opts;
    opts.operands = {dir.str(), dir / "OUT"};
    opts.threads = 1;  // the read loop itself (threads poll the keys once per chunk)
    EXPECT_EQ(run_talvor(con, opts), 0);
    ::close(con.stdout_fd);
    EXPECT_EQ(key_reads, 3);
    EXPECT_EQ(frames, stop_at / lines_between_frame_looks);
}

}  // namespace
}  // namespace talvor
