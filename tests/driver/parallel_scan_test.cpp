// The log counted by several threads against the lines counted one after another: the
// same record, field by field, the same status screen after the scan, and, for whole
// runs, the same display files and closing screen. Chunks are made as small as a few
// bytes, so that their boundaries fall everywhere: inside CR LF, on a Ctrl-Z, between
// the 95-character pieces of a long line, between a connect line and its transfers,
// inside a call line, between the calls of one day.
#include "driver/parallel_runs.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/calendar.h"
#include "analysis/reference_analysis.h"
#include "analysis/stats_fields.h"
#include "support/scripted_keys.h"
#include "driver/chunk_count.h"
#include "driver/log_chunks.h"
#include "driver/log_reader.h"
#include "driver/options.h"
#include "driver/reference_reader.h"
#include "driver/scan_runs.h"
#include "driver/run.h"
#include "screen/paint.h"
#include "screen/plain_readouts.h"
#include "screen/screen_text.h"
#include "screen/status_screen.h"
#include "support/output_names.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::count_line_by_line;
using testing::count_with_threads;
using testing::counted;
using testing::fixed_memory;
using testing::quiet_console;
using testing::read_file;
using testing::same_screen;
using testing::screen_dump;
using testing::scripted_keys;
using testing::temp_dir;
using testing::write_file;

std::string pick(std::mt19937& random, std::initializer_list<const char*> texts) {
    return *(texts.begin() + random() % texts.size());
}

std::string number(std::mt19937& random, int digits) {
    std::string text;
    for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
}

// A caller log with something of everything that carries from line to line: caller
// numbers of every length, call lines whose date is missing, dates that go back and
// forth, connects that set the speed class and ones that do not, two of them on one
// line, transfers at and around every window's bounds, door lines of every length,
// lines longer than a piece, CRs alone and in runs, NULs, and sometimes a Ctrl-Z.
std::string caller_log(std::mt19937& random, std::size_t size, bool ctrl_z) {
    std::string log;
    int day = 1;
    while (log.size() < size) {
        std::string line;
        switch (random() % 16) {
        case 0: line = "CALLER #" + number(random, 1 + static_cast<int>(random() % 10)); break;
        case 1: line = "  # first, CALLER #" + number(random, 3); break;
        case 2:
            if (random() % 4 == 0) day = 1 + static_cast<int>(random() % 28);
            line = "JOHN DOE called at 12:" + number(random, 2) + ":" + number(random, 2) +
                   (random() % 6 == 0 ? "" : " on 03-" + std::to_string(10 + day) + "-93");
            break;
        case 3:
            line = "Connected at " + pick(random, {"300", "1200", "2400", "4800", "9600", "14400", "19200"}) +
                   pick(random, {" baud", " bps"});
            break;
        case 4: line = "at 2400 baud then at 9600 bps, Error Correction Connection"; break;
        case 5:
        case 6:
            line = pick(random, {"Z", "z", "E", "e"}) + "modem upload, 9600 bps, " +
                   pick(random, {"49", "50", "80", "120", "200", "201", "499", "500", "501", "799", "800", "999",
                                 "1000", "1250", "1251", "4500", "4501", "-80", "12345", " 900"}) +
                   " cps";
            break;
        case 7: line = "Downloaded FILE.ZIP"; break;
        case 8:
            line = "Executed Door " + pick(random, {"A", "C", "G", "K", "Z"}) +
                   std::string(random() % 60, static_cast<char>('a' + random() % 26));
            break;
        case 9: line = std::string(90 + random() % 110, 'x') + "Uploaded"; break;
        case 10: line = "Message deleted\r\r"; break;
        case 11: line = std::string("NEW USER\0 ADDED", 15); break;
        case 12: line = ""; break;
        default: line = "Bulletin No. " + number(random, 2) + " read, LOCAL LOG ON"; break;
        }
        log += line + (random() % 3 == 0 ? "\n" : "\r\n");
    }
    if (ctrl_z) log[random() % log.size()] = 26;
    return log;
}

// Calls whose dates change at nearly every call, forward by days and years and back
// again (merged logs of several boards look like this), with downloads and doors, so
// that the averages change their span, their digits and their traces all the time.
std::string dense_dates(std::mt19937& random, int calls) {
    std::string log;
    int day = 0;
    for (int k = 0; k < calls; ++k) {
        day += random() % 8 == 0 ? -static_cast<int>(random() % 400) : static_cast<int>(random() % 40);
        const int year = 80 + (day / 360 % 40 + 40) % 40, month = 1 + (day / 30 % 12 + 12) % 12,
                  mday = 1 + (day % 28 + 28) % 28;
        char date[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%02d", month, mday, year % 100);
        log += "CALLER #" + std::to_string(k) + "\r\n";
        log += "SOMEONE called at 1" + std::to_string(k % 10) + ":00:00 on " + date + "\r\n";
        for (int n = static_cast<int>(random() % 4); n > 0; --n) log += "Downloaded FILE.ZIP\r\n";
        if (random() % 3 == 0) log += "Executed Door " + std::to_string(random() % 5) + "\r\n";
    }
    return log;
}

struct sample_log {
    std::string what;
    std::string bytes;
};

std::vector<sample_log> sample_logs() {
    std::mt19937 random(20261223);
    std::vector<sample_log> logs;
    for (int k = 0; k < 6; ++k)
        logs.push_back({"random log " + std::to_string(k), caller_log(random, 3000 + random() % 20000, k % 3 == 2)});
    // More than 9999 calls in one day: the averages lose a digit when the next day comes
    // and keep the tail of the longer number.
    std::string busy_day;
    for (int k = 0; k < 10'050; ++k) busy_day += "CALLER #" + std::to_string(k) + " called at 10:00:00 on 01-01-94\n";
    busy_day += "CALLER #9 called at 10:00:00 on 01-03-94\nDownloaded\n";
    logs.push_back({"a busy first day", busy_day});
    // Every average loses a digit, one line after another, after a stretch of empty lines
    // where chunks end: the rate line ends four characters shorter than it was, with
    // blanks where the longer one stood.
    std::string shrinking;
    auto transfer = [&](const char* speed, const char* rate) {
        shrinking += std::string("at ") + speed + " bps\nZ bps " + rate + " cps\n";
    };
    for (const char* speed : {"1200", "2400", "9600", "14400"}) transfer(speed, speed[0] == '1' && speed[1] != '4' ? "100" : speed[0] == '2' ? "100" : "1000");
    shrinking += std::string(1000, '\n');
    transfer("1200", "50");
    transfer("2400", "80");
    transfer("9600", "500");
    transfer("14400", "800");
    logs.push_back({"a rate line that loses four characters", shrinking});
    logs.push_back({"no line feed at all", std::string(500, 'q') + "CALLER #12"});
    logs.push_back({"a new date at nearly every call", dense_dates(random, 3000)});
    logs.push_back({"Ctrl-Z first", "\x1a" "CALLER #1\n"});
    logs.push_back({"carriage returns after the last line", "CALLER #1\nab\n\r\r\r\r\r\r\r\r\r"});
    logs.push_back({"the sample log", read_file(std::string(TALVOR_SOURCE_DIR) + "/examples/CALLERS.LOG")});
    return logs;
}

// The fields in which two records differ, "name=got (expected value)".
std::string differing_fields(const call_stats& got, const call_stats& expected) {
    const std::vector<std::string> a = testing::all_fields(got), b = testing::all_fields(expected);
    std::string text;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        if (a[k] != b[k]) text += a[k] + " (" + b[k] + ") ";
    return text;
}

// A view that holds every frame to the model that the line-by-line loop had after the
// line whose number the frame shows.
struct checking_view final : console_view {
    const std::vector<screen_model>* expected = nullptr;
    int frames = 0;
    std::string first_difference;
    void present(screen_model& model, bool) override {
        ++frames;
        const std::string number = row_text(model, cells::line_number.row)
                                       .substr(cells::line_number.left - 1, cells::line_number.right - cells::line_number.left + 1);
        if (number.find_first_of("0123456789") == std::string::npos) return;  // no line merged yet
        const std::size_t line = std::stoul(number);
        if (first_difference.empty() && !same_screen(model, (*expected)[line - 1]))
            first_difference = "frame at line " + number + ":\n" + screen_dump(model) + "\nline by line:\n" +
                               screen_dump((*expected)[line - 1]);
    }
    void stdout_written(screen_model&) override {}
};

// One pair of thread count and chunk size in this many is run; TALVOR_PAIR_STRIDE sets
// another (the thread sanitizer's run, many times slower, takes fewer).
int pair_stride() {
    const char* text = std::getenv("TALVOR_PAIR_STRIDE");
    const int stride = text != nullptr ? std::atoi(text) : 0;
    return stride > 0 ? stride : 5;
}

// Whole runs: one in this many (1 unless the pairs are thinned out).
int thinning() { return std::max(1, pair_stride() / 5); }

TEST(ParallelScan, CountsWhatLineByLineCounts) {
    const int stride = pair_stride();
    for (const sample_log& sample : sample_logs()) {
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", sample.bytes);
        const counted expected = count_line_by_line(sample.bytes);
        const auto length = static_cast<std::int64_t>(sample.bytes.size());
        for (int threads = 2; threads <= 16; ++threads) {
            for (std::int64_t chunk_bytes : {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610, 987, 1597}) {
                // Some of the pairs; the large logs with the larger chunks only.
                if ((threads + chunk_bytes) % stride != 0 || length / chunk_bytes > 8000) continue;
                SCOPED_TRACE(sample.what + ", " + std::to_string(threads) + " threads, chunks of " +
                             std::to_string(chunk_bytes));
                // Every other pair with a live view, whose frames show the lines merged so far.
                checking_view view;
                view.expected = &expected.after_line;
                const bool live = threads % 2 == 0;
                const std::optional<counted> got =
                    count_with_threads(dir.str(), length, threads, chunk_bytes, live ? &view : nullptr);
                if (!got) continue;
                EXPECT_EQ(view.first_difference, "");
                if (live) {
                    EXPECT_GT(view.frames, 0);
                }
                EXPECT_EQ(differing_fields(got->stats, expected.stats), "");
                EXPECT_EQ(screen_dump(got->model), screen_dump(expected.model));
            }
        }
    }
}

// Whole runs, from the banner to the closing screen.
struct whole_run {
    std::string plain, ansi, screen;
    nlohmann::json record;  // without the time it was written
    int status = -1;
    std::size_t keys_left = 0;  // of the script
    int lines_at_key = -1;      // lines counted when the first key was read (-1: none was)
    int polls_after_key = 0;    // polls for a key after that
};

// Scripted keys that note the line-number cell when the first key is read: the read
// loop paints the screen before it reads a key, so the cell shows the lines counted.
struct noting_keys final : key_source {
    scripted_keys keys;
    const console* con = nullptr;
    int lines_at_key = -1;
    int polls_at_key = 0;
    bool key_waiting() override { return keys.key_waiting(); }
    int read_key() override {
        if (lines_at_key < 0) {
            const std::string cell = row_text(con->model, cells::line_number.row)
                                         .substr(cells::line_number.left - 1,
                                                 cells::line_number.right - cells::line_number.left + 1);
            lines_at_key = cell.find_first_of("0123456789") == std::string::npos ? 0 : std::stoi(cell);
            polls_at_key = keys.polls;
        }
        return keys.read_key();
    }
};

using key_script = std::deque<scripted_keys::key_press>;

// A run without keys, or with keys played back from `script`.
// With `report`, the board's report too, whose series the record then holds.
whole_run run_with(const std::string& directory, int threads, std::int64_t chunk_bytes, key_script script = {},
                   const date_window& dates = {}, bool report = false) {
    temp_dir out;
    console con = quiet_console(fixed_memory);
    noting_keys keys;
    keys.keys.script = std::move(script);
    keys.con = &con;
    con.keys = &keys;
    options opts;
    opts.operands = {directory, out / "OUT"};
    opts.threads = threads;
    opts.chunk_bytes = chunk_bytes;
    output_named(opts, "json") = out / "OUT.json";
    opts.dates = dates;
    if (report) output_named(opts, "report") = out / "OUT.html";
    whole_run run;
    run.status = run_talvor(con, opts);
    run.plain = read_file(out / "OUT.BBS");
    run.ansi = read_file(out / "OUT.CLR");
    run.screen = screen_dump(con.model);
    run.record = nlohmann::json::parse(read_file(out / "OUT.json"), nullptr, false);
    if (run.record.is_object()) run.record.erase("generated_at");
    run.keys_left = keys.keys.script.size();
    run.lines_at_key = keys.lines_at_key;
    run.polls_after_key = keys.lines_at_key < 0 ? 0 : keys.keys.polls - keys.polls_at_key;
    return run;
}

void expect_same_run(const whole_run& got, const whole_run& expected) {
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(expected.status, 0);
    EXPECT_EQ(got.plain, expected.plain);
    EXPECT_EQ(got.ansi, expected.ansi);
    EXPECT_EQ(got.record, expected.record);
    EXPECT_EQ(got.screen, expected.screen);
}

// Every thread count, each with chunks of one of several sizes down to a byte.
TEST(ParallelScan, WholeRunsWriteTheSameFilesRecordAndScreen) {
    const std::int64_t chunk_sizes[] = {1, 2, 61, 4096, 0};
    int pair = 0;
    for (const sample_log& sample : sample_logs()) {
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", sample.bytes);
        const whole_run expected = run_with(dir.str(), 1, 0);
        ASSERT_EQ(expected.status, 0);
        for (int threads = 1; threads <= 16; ++threads) {
            if ((threads + pair) % thinning() != 0) continue;
            std::int64_t chunk_bytes = chunk_sizes[pair++ % std::size(chunk_sizes)];
            if (chunk_bytes != 0 && sample.bytes.size() / chunk_bytes > 4'000)  // at most some 4,000 chunks
                chunk_bytes = static_cast<std::int64_t>(sample.bytes.size() / 4'000);
            SCOPED_TRACE(sample.what + ", " + std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes));
            expect_same_run(run_with(dir.str(), threads, chunk_bytes), expected);
        }
    }
}

// Date windows of every kind, counted by threads in chunks down to a byte: chunks cut at
// calls, calls read on past a chunk's end, calls put back at a chunk's end, chunks
// without a call of their own. The same files, record (with the report's series) and
// screen as on one thread.
TEST(ParallelScan, WindowsCountWhatOneThreadCounts) {
    auto day = [](const char* text) { return *parse_day(text); };
    const date_window windows[] = {
        {day("03-15-93"), std::nullopt, 0},
        {std::nullopt, day("03-20-93"), 0},
        {day("03-12-93"), day("03-25-93"), 0},
        {day("03-18-93"), day("03-18-93"), 0},
        {std::nullopt, std::nullopt, 7},
        {std::nullopt, std::nullopt, 1},
        {day("01-01-90"), day("12-31-99"), 0},
        {day("06-01-05"), std::nullopt, 0},
        {day("01-01-93"), day("12-31-92"), 0},  // holds no day
    };
    const std::int64_t chunk_sizes[] = {1, 3, 40, 333, 4096};
    int pair = 0;
    for (const sample_log& sample : sample_logs()) {
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", sample.bytes);
        for (const date_window& dates : windows) {
            const bool report = pair % 2 == 0;  // every other window with the report's series too
            const whole_run expected = run_with(dir.str(), 1, 0, {}, dates, report);
            for (int threads : {2, 3, 7, 16}) {
                if ((threads + pair) % thinning() != 0) continue;
                std::int64_t chunk_bytes = chunk_sizes[pair++ % std::size(chunk_sizes)];
                if (sample.bytes.size() / chunk_bytes > 3'000) chunk_bytes = static_cast<std::int64_t>(sample.bytes.size() / 3'000);
                SCOPED_TRACE(sample.what + ", window " + std::to_string(dates.since.value_or(-1)) + ".." +
                             std::to_string(dates.until.value_or(-1)) + " days " + std::to_string(dates.days) +
                             ", " + std::to_string(threads) + " threads, chunks of " + std::to_string(chunk_bytes));
                expect_same_run(run_with(dir.str(), threads, chunk_bytes, {}, dates, report), expected);
            }
        }
    }
}

TEST(ParallelScan, LeavesSmallLogsToTheLineByLineLoop) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", "CALLER #1\nCALLER #2\n");
    log_reader log;
    ASSERT_TRUE(open_log(log, dir.str()));
    console con = quiet_console(fixed_memory);
    call_stats stats;
    stats.log_length = log_length(log);
    live_screen live;
    start_live_screen(live, con, stats);
    EXPECT_FALSE(count_in_parallel(con, live, stats, log, 1, 2).counted) << "one thread";
    EXPECT_FALSE(count_in_parallel(con, live, stats, log, 8, 0).counted) << "smaller than a chunk that pays";
    EXPECT_FALSE(count_in_parallel(con, live, stats, log, 8, 100).counted) << "one chunk";
    ASSERT_EQ(::lseek(log.fd, 3, SEEK_SET), 3);
    EXPECT_FALSE(count_in_parallel(con, live, stats, log, 8, 2).counted) << "not read from its start";
    ASSERT_EQ(::lseek(log.fd, 0, SEEK_SET), 0);
    EXPECT_EQ(stats.counts[counter::callers], 0) << "nothing read";
    const threaded_count all = count_in_parallel(con, live, stats, log, 8, 2);
    EXPECT_TRUE(all.counted);
    EXPECT_EQ(all.handed_over, to_end_of_file);
    EXPECT_EQ(stats.counts[counter::callers], 2);
    close_log(log);
}

// A chunk that changes the call date thousands of times is counted by its thread like
// any other: nothing is left to the read loop, and the record and screen are those of
// the lines counted one after another.
TEST(ParallelScan, ChunksOfManyDateChangesAreCountedByTheThreads) {
    std::mt19937 random(7);
    const std::string log = dense_dates(random, 5000);
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", log);
    const auto length = static_cast<std::int64_t>(log.size());
    for (int threads : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, chunks of a third of the log");
        console con = quiet_console(fixed_memory);
        call_stats stats;
        testing::start_status_screen(con, stats, length);
        live_screen live;
        start_live_screen(live, con, stats);
        log_reader reader;
        ASSERT_TRUE(open_log(reader, dir.str()));
        const threaded_count got = count_in_parallel(con, live, stats, reader, threads, length / 3);
        close_log(reader);
        EXPECT_TRUE(got.counted);
        EXPECT_EQ(got.handed_over, to_end_of_file);
        const counted expected = count_line_by_line(log);
        EXPECT_EQ(differing_fields(stats, expected.stats), "");
        EXPECT_EQ(screen_dump(con.model), screen_dump(expected.model));
    }
}

// Chunks are bounded in size whatever the log's length, so that what a thread holds of a
// chunk is too; small logs get chunks that still pay for a thread.
TEST(ParallelScan, ChunkSizesAreBounded) {
    EXPECT_EQ(chunk_size_for(10 << 20, 4), smallest_chunk);
    EXPECT_EQ(chunk_size_for(std::int64_t{1} << 40, 2), largest_chunk);
    EXPECT_EQ(chunk_size_for(std::int64_t{1} << 40, 64), largest_chunk);
    EXPECT_EQ(chunk_size_for(std::int64_t{3} << 25, 2), (std::int64_t{3} << 25) / 32);
}

// Signals go to the reading thread, as without threads: every thread counting chunks
// has them blocked, so that no handler runs beside the reading thread's output.
TEST(ParallelScan, SignalsAreLeftToTheReadingThread) {
    struct mask_view final : console_view {
        int workers_seen = 0, workers_unblocked = 0, reader_blocked = 0;
        // Empty for a thread that has ended since the directory was read.
        static std::optional<bool> blocks_interrupt_and_stop(const std::filesystem::path& status_file) {
            std::ifstream status(status_file);
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigBlk:", 0) == 0) {
                    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
                    return (mask >> (SIGINT - 1) & 1) != 0 && (mask >> (SIGTSTP - 1) & 1) != 0;
                }
            return std::nullopt;
        }
        int merges = 0;
        bool frame_due() override {  // called by the reading thread after each merge
            // Only while every thread still has chunks to count (an ending thread's mask changes).
            if (++merges > 50) return false;
            const std::string self = std::to_string(::syscall(SYS_gettid));
            std::error_code ignored;
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
                const std::optional<bool> blocked = blocks_interrupt_and_stop(task.path() / "status");
                if (!blocked) continue;
                if (task.path().filename() == self) {
                    reader_blocked += *blocked ? 1 : 0;
                } else {
                    ++workers_seen;
                    workers_unblocked += *blocked ? 0 : 1;
                }
            }
            return false;
        }
        void present(screen_model&, bool) override {}
        void stdout_written(screen_model&) override {}
    } view;
    const std::string log = sample_logs().back().bytes;
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", log);
    ASSERT_GT(log.size(), 200u * 500);
    ASSERT_TRUE(count_with_threads(dir.str(), static_cast<std::int64_t>(log.size()), 4, 500, &view));
    EXPECT_GT(view.workers_seen, 0);
    EXPECT_EQ(view.workers_unblocked, 0);
    EXPECT_EQ(view.reader_blocked, 0);
}

// Once a pause ends, the threads count the rest of the log again (polling for keys once
// a chunk, not once a line); a key after it stops them as it stops the line-by-line loop
// at that line, with and without a window and a report.
TEST(ParallelScan, APauseHandsTheLogBackToTheThreads) {
    std::mt19937 random(24);
    const std::string bytes = caller_log(random, 60'000, false) + dense_dates(random, 2000);
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", bytes);
    const date_window windows[] = {{}, {parse_day("03-15-93"), parse_day("03-24-93"), 0}};
    for (int w = 0; w < 2; ++w) {
        for (int at : {0, 3, 9}) {
            SCOPED_TRACE("window " + std::to_string(w) + ", pause at poll " + std::to_string(at));
            const key_script keys = {{at, 'P'}, {at, 'x'}, {at + 40, 'q'}};
            const whole_run got = run_with(dir.str(), 4, 300, keys, windows[w], w == 1);
            ASSERT_GE(got.lines_at_key, 0);
            const int lines_read = got.record.at("log").at("lines_read").get<int>();
            EXPECT_TRUE(got.record.at("log").at("stopped_by_key").get<bool>());
            EXPECT_LT(got.polls_after_key, (lines_read - got.lines_at_key) / 4) << "threads after the pause";
            const int pause = got.lines_at_key;
            const whole_run expected =
                run_with(dir.str(), 1, 0, {{pause, 'P'}, {pause, 'x'}, {lines_read, 'q'}}, windows[w], w == 1);
            expect_same_run(got, expected);
        }
    }
}

// Keys at random moments of a threaded count, with and without a window: wherever the key
// is taken (at a chunk's first line or first call, where the read loop takes over), the
// run is the one the line-by-line loop makes with the key at that line.
TEST(ParallelScan, KeysAtAnyMomentActAsAtTheirLine) {
    std::mt19937 random(20);
    const int P = 'P', p = 'p', x = 'x', y = 'y';
    std::vector<sample_log> logs = sample_logs();
    logs.erase(logs.begin(), logs.end() - 3);  // a dense one, a Ctrl-Z first, the sample
    logs.push_back({"random log", caller_log(random, 30'000, false)});
    const date_window windows[] = {{}, {parse_day("03-15-93"), parse_day("03-24-93"), 0}, {std::nullopt, std::nullopt, 9}};
    int stops = 0, pauses = 0;
    for (const sample_log& sample : logs) {
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", sample.bytes);
        for (int round = 0; round < 18; ++round) {
            if ((round + round / 3) % thinning() != 0) continue;  // every kind of key and window still
            const int w = round / 3 % 3;
            const int threads = 2 + static_cast<int>(random() % 15);
            const std::int64_t chunk_bytes = std::int64_t{1} << (random() % 13);
            const int at = static_cast<int>(random() % 40);
            const int kind = round % 3;
            auto script = [&](int poll) {
                return kind == 0   ? key_script{{poll, x}}
                       : kind == 1 ? key_script{{poll, P}, {poll, x}}
                                   : key_script{{poll, p}, {poll, x}, {poll, y}};
            };
            SCOPED_TRACE(sample.what + ", " + std::to_string(threads) + " threads, chunks of " +
                         std::to_string(chunk_bytes) + ", keys " + std::to_string(kind) + " at poll " +
                         std::to_string(at) + ", window " + std::to_string(w) + (round % 2 ? ", report" : ""));
            const bool report = round % 2 == 1;
            const whole_run got = run_with(dir.str(), threads, chunk_bytes, script(at), windows[w], report);
            ASSERT_TRUE(got.record.is_object());
            // The line-by-line loop polls once per line, before the line is counted. A stop
            // tells the lines read; a pause only the line-number cell the key's paint left,
            // blank where no line counts yet (through a window), when only the files and the
            // record can be held to a run without keys.
            const int lines_read = got.record.at("log").at("lines_read").get<int>();
            const bool stopped = got.record.at("log").at("stopped_by_key").get<bool>();
            int line = got.lines_at_key;
            if (stopped) line = kind == 0 ? lines_read : lines_read - 1;
            const bool unknown_pause = !stopped && line == 0 && kind != 0;
            const whole_run expected = run_with(dir.str(), 1, 0, line < 0 || unknown_pause ? key_script{} : script(line),
                                                windows[w], report);
            if (unknown_pause) {
                EXPECT_EQ(got.plain, expected.plain);
                EXPECT_EQ(got.record, expected.record);
                continue;
            }
            EXPECT_EQ(got.keys_left, line < 0 ? script(at).size() : expected.keys_left);
            expect_same_run(got, expected);
            if (line >= 0) (stopped ? stops : pauses) += 1;
        }
    }
    EXPECT_GT(stops * thinning(), 10);
    EXPECT_GT(pauses * thinning(), 5);
}

}  // namespace
}  // namespace talvor
