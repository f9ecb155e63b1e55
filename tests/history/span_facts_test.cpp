// The facts of a span counted in chunks on several threads are those of one read, and a
// span taken in pieces, each after the call the one before left open, gives them too.
#include "driver/history_text.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "history/history_runs.h"
#include "history/schema.h"

namespace talvor::testing {
namespace {

struct counted {
    history_facts facts;
    std::string open;
    std::int64_t lines = 0;
};

counted facts_of(history_text& text, const std::vector<std::int64_t>& pieces, int threads, std::int64_t chunk) {
    counted c;
    open_call open;
    open.piece.open = true;
    std::int64_t from = 0;
    for (const std::int64_t to : pieces) {
        span_facts span;
        span.open = std::move(open);
        EXPECT_EQ(count_span_facts(text, from, to, threads, span, chunk), "");
        merge_facts(c.facts, std::move(span.facts));
        c.lines += span.lines;
        open = std::move(span.open);
        from = to;
    }
    c.open = save_open_call(open);
    return c;
}

TEST(SpanFacts, ChunksAndPiecesGiveTheFactsOfOneRead) {
    temp_dir dir;
    // Lines before the first call, a caller line longer than a read's 95 bytes, and
    // transfer lines before any connect: what a chunk cannot know by itself.
    std::string log = "Sysop note\r\nDownloaded EARLY.ZIP\r\n" + generated_log(dir, 21, "300K");
    log += "CALLER #99 " + std::string(120, 'x') + "\r\nZ 1200 cps\r\n";
    // Calls without a connect line, whose transfer rates take the class of the call before.
    for (std::size_t at = log.find("\nCALLER #", 40), n = 0; at != std::string::npos;
         at = log.find("\nCALLER #", at + 1))
        if (++n % 7 == 0)
            log.insert(
                at + 1,
                "CALLER #9\r\nSam Stone called at 12:00:00 on 10-15-93\r\n"
                "Zmodem D/L X.ZIP 1000 bytes, 2400 bps:230 cps\r\nZmodem U/L Y.ZIP 9 bytes, 14400 bps:1500 cps\r\n");
    write_file(dir / "L", log);
    const int fd = ::open((dir / "L").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    history_text text;
    ASSERT_EQ(open_history_text(fd, text), "");
    ASSERT_EQ(text.length, static_cast<std::int64_t>(log.size()));
    const counted one = facts_of(text, {text.length}, 1, text.length + 1);
    EXPECT_GT(one.facts.calls, 500u);
    EXPECT_TRUE(one.facts.days.contains(before_calls_key));
    std::mt19937 random(3);
    const std::vector<std::size_t> ends = line_ends(log);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::int64_t> pieces;
        for (int k = static_cast<int>(random() % 4); k > 0; --k)
            pieces.push_back(static_cast<std::int64_t>(ends[random() % ends.size()]));
        std::sort(pieces.begin(), pieces.end());
        pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
        if (pieces.empty() || pieces.back() != text.length) pieces.push_back(text.length);
        const int threads = 1 + static_cast<int>(random() % 6);
        const counted c = facts_of(text, pieces, threads, 1 + static_cast<std::int64_t>(random() % 40000));
        EXPECT_TRUE(c.facts.days == one.facts.days);
        EXPECT_EQ(c.facts.calls, one.facts.calls);
        EXPECT_EQ(c.open, one.open);
        EXPECT_EQ(c.lines, one.lines);
    }
    close_history_text(text);
    ::close(fd);
}

}  // namespace
}  // namespace talvor::testing
