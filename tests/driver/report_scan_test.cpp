// The report's series counted by the threads against the lines counted one after
// another: the same series, every one of them, wherever the chunks fall (inside a call,
// between a connect and its transfers, between a call line and its date).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/count_line.h"
#include "analysis/date_window.h"
#include "analysis/report_parts.h"
#include "driver/log_reader.h"
#include "driver/parallel_runs.h"
#include "driver/reference_reader.h"
#include "driver/scan_runs.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::reference_piece;
using testing::reference_pieces;
using testing::temp_dir;
using testing::write_file;

// Calls of a few regulars on a few days (some dates no dates at all), connects at every
// speed, files, doors, transfers with and without bytes, minutes used, every ending, and
// lines before the first call.
std::string report_log(std::mt19937& random, std::size_t size) {
    const char* names[] = {"ANN LEE", "BOB \x8E\x94", "CY \"Q\", <X>", "DEE", ""};
    const char* speeds[] = {"300", "1200", "2400", "9600", "14400", "28800", "57600", "115200"};
    const char* files[] = {"A.ZIP", "B.ZIP", "C\xE1.TXT", "D.GIF"};
    std::string log = "Downloaded EARLY.ZIP\nZmodem 2400 bps: 200 cps\n";
    while (log.size() < size) {
        std::string line;
        switch (random() % 14) {
        case 0:
        case 1: line = "CALLER #" + std::to_string(random() % 100000); break;
        // Each draw a statement of its own: the operands of one expression are drawn in an
        // order each compiler picks (arm64's GCC drew another log than x86-64's).
        case 2: {
            const int day = 1 + static_cast<int>(random() % 31);  // 11-31-93 is no date
            const char* name = names[random() % 5];
            const std::string hour = std::to_string(10 + random() % 15);
            const bool dated = random() % 8 != 0;
            line = std::string(name) + " called at " + hour + ":30:00" + (dated ? " on 11-" + std::to_string(day) + "-93" : "");
            break;
        }
        case 3: {
            const char* speed = speeds[random() % 8];
            const char* unit = random() % 2 ? " baud" : " bps";
            line = std::string("Connected at ") + speed + unit + " using Node " + std::to_string(random() % 9);
            break;
        }
        case 4: line = std::string("Downloaded ") + files[random() % 4]; break;
        case 5: line = std::string("Uploaded ") + files[random() % 4] + " (new)"; break;
        case 6: line = std::string("Executed Door ") + "ACKZ"[random() % 4]; break;
        case 7: line = "Zmodem D/L X 1 bytes, 2400 bps: " + std::to_string(random() % 1600) + " cps"; break;
        case 8: line = random() % 2 ? "NEW USER ADDED" : "Public msg entered to All"; break;
        case 9: line = random() % 2 ? "Improper return from door" : "LOCAL LOG ON"; break;
        case 10: line = "Minutes used: " + std::to_string(random() % 70); break;
        case 11: {
            const char* endings[] = {"Carrier lost", "Time limit reached, logged off", "No activity log off",
                                     "Hung up after 3 password failures"};
            line = endings[random() % 4];
            break;
        }
        case 12:
            line = random() % 2 ? "Ymodem-G U/L B.ZIP " + std::to_string(random() % 900000) + " bytes, 9600 bps: 900 cps"
                                : "External file transfer: Puma D/L A.ZIP, 2400 bps: 216 cps";
            break;
        default: line = "Logged off normally"; break;
        }
        log += line + (random() % 2 ? "\r\n" : "\n");
    }
    return log;
}

// The lines one after another, through `window` where one is given.
report_series series_line_by_line(const std::string& bytes, const date_window* window = nullptr) {
    call_stats stats;
    report_part part;
    call_filter filter;
    if (window != nullptr) start_call_filter(filter, *window, stats);
    for (const reference_piece& piece : reference_pieces(bytes)) {
        if (window != nullptr) {
            const filter_step step = filter_line(filter, stats, piece.text);
            if (step.put_back) drop_open_call(part);
            if (!step.counts) continue;
        }
        report_line(part, stats, piece.text, count_line(stats, piece.text));
    }
    if (window != nullptr && finish_call_filter(filter, stats).put_back) drop_open_call(part);
    report_part total;
    add_report_part(total, speed_class::none, std::move(part));
    return finish_report(std::move(total));
}

TEST(ReportScan, ThreadsCountTheSeriesOfOneThread) {
    std::mt19937 random(20261225);
    date_window window;  // the middle of the month; calls of 11-31-93 and without a date fall out
    window.since = parse_iso_day("1993-11-08");
    window.until = parse_iso_day("1993-11-20");
    for (int k = 0; k < 3; ++k) {
        const std::size_t size = 20000 + random() % 30000;  // enough calls for every name
        const std::string bytes = report_log(random, size);
        temp_dir dir;
        write_file(dir / "CALLERS.LOG", bytes);
        for (const date_window* through : {static_cast<const date_window*>(nullptr), static_cast<const date_window*>(&window)}) {
            const report_series expected = series_line_by_line(bytes, through);
            // A log of many days, callers and files, some of it outside the window.
            ASSERT_GT(expected.days.size(), through != nullptr ? 2u : 5u);
            ASSERT_GE(expected.callers.size(), through != nullptr ? 3u : 5u);
            ASSERT_EQ(expected.before_calls.downloads > 0, through == nullptr);
            // Something of each of the series of minutes, endings, bytes and nodes by hour.
            std::uint64_t minutes = 0, upload_bytes = 0;
            std::array<std::uint64_t, ending_count> endings{};
            for (std::size_t e = 0; e < ending_count; ++e) endings[e] = expected.undated.endings[e];
            for (const auto& [d, row] : expected.days) {
                minutes += row.minutes;
                upload_bytes += row.upload_bytes;
                for (std::size_t e = 0; e < ending_count; ++e) endings[e] += row.endings[e];
            }
            ASSERT_GT(minutes, 0u);
            ASSERT_GT(upload_bytes, 0u);
            for (std::size_t e = 0; e < ending_count; ++e)  // each one, where the window leaves enough calls
                ASSERT_GT(endings[e] + (through != nullptr ? endings[1] : 0), 0u) << "ending " << e;
            ASSERT_GT(expected.transfers_without_bytes, 0u);
            std::uint64_t node_hour_minutes = 0;
            for (const auto& node : expected.node_hour_minutes)
                for (const std::uint32_t m : node) node_hour_minutes += m;
            ASSERT_GT(node_hour_minutes, 0u);
            if (through != nullptr) {
                ASSERT_LT(expected.days.size(), series_line_by_line(bytes).days.size());
            }
            const auto length = static_cast<std::int64_t>(bytes.size());
            int compared = 0;
            for (int threads : {2, 3, 7, 16})
                for (std::int64_t chunk_bytes : {1, 13, 97, 600, 5000}) {
                    SCOPED_TRACE("log " + std::to_string(k) + (through ? " in a window, " : ", ") +
                                 std::to_string(threads) + " threads, chunks of " + std::to_string(chunk_bytes));
                    console con = testing::quiet_console(testing::fixed_memory);
                    call_stats stats;
                    stats.log_length = length;
                    log_reader log;
                    ASSERT_TRUE(open_log(log, dir.str()));
                    report_part total;
                    live_screen live;
                    start_live_screen(live, con, stats);
                    call_filter filter;
                    if (through != nullptr) start_call_filter(filter, *through, stats);
                    const threaded_count counted = count_in_parallel(con, live, stats, log, threads, chunk_bytes,
                                                                     through != nullptr ? &filter : nullptr, &total);
                    close_log(log);
                    if (!counted.counted) continue;  // one chunk: left to the read loop
                    ++compared;
                    ASSERT_EQ(counted.handed_over, to_end_of_file);
                    EXPECT_TRUE(finish_report(std::move(total)) == expected);
                }
            EXPECT_GE(compared, 16);
        }
    }
}

}  // namespace
}  // namespace talvor
