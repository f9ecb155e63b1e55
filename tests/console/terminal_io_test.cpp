// The terminal view and keyboard on pipes, with a clock the test moves: frames are
// throttled and forced as they should be, keys are looked for at most once per
// millisecond, and a vanished terminal ends nothing but the output or input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/posix_keyboard.h"
#include "console/terminal_view.h"

namespace talvor {
namespace {

std::int64_t fake_now = 0;
std::int64_t fake_clock() { return fake_now; }

struct pipe_pair {
    int read_end = -1, write_end = -1;
    pipe_pair() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) std::abort();
        read_end = fds[0];
        write_end = fds[1];
    }
    ~pipe_pair() {
        if (read_end >= 0) ::close(read_end);
        if (write_end >= 0) ::close(write_end);
    }
    void close_write() { ::close(write_end); write_end = -1; }
    void close_read() { ::close(read_end); read_end = -1; }
    // All the bytes waiting in the pipe.
    std::string drain() const {
        std::string out;
        pollfd p{read_end, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buffer[65536];
            const ssize_t n = ::read(read_end, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }
    void send(const std::string& bytes) const {
        if (::write(write_end, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    }
};

struct view_test : ::testing::Test {
    pipe_pair out;
    console con;
    terminal_view view{out.write_end, terminal_size{80, 25}, fake_clock};
    void SetUp() override {
        fake_now = 1'000'000'000;
        con.view = &view;
    }
    void change(char c) {
        window(con, 1, 1, 80, 1);
        cprintf(con, "%c", c);
    }
    // The number of present() calls until a frame is written (0: none within `calls`).
    int calls_until_frame(int calls) {
        for (int i = 1; i <= calls; ++i) {
            console_refresh(con);
            if (!out.drain().empty()) return i;
        }
        return 0;
    }
};

TEST_F(view_test, FramesAreThrottledUnlessForced) {
    change('a');
    EXPECT_EQ(calls_until_frame(1), 1) << "the first call shows the first frame";
    change('b');
    EXPECT_EQ(calls_until_frame(10'000), 0) << "no frame before the interval is over";
    fake_now += terminal_view::frame_interval_ns;
    const int calls = calls_until_frame(1000);
    EXPECT_GT(calls, 0);
    EXPECT_LE(calls, terminal_view::calls_between_clock_looks) << "the clock is looked at every N calls";
    change('c');
    console_refresh(con, true);
    EXPECT_EQ(out.drain(), "\rc") << "a forced frame comes at once, with only the change";
    console_stdout(con, "Exiting...\n");
    EXPECT_EQ(out.drain(), "Exiting...\r\n") << "standard output text is shown at once, cursor placed";
}

TEST_F(view_test, NothingIsWrittenWhenNothingChanged) {
    console_refresh(con, true);
    out.drain();
    for (int i = 0; i < 3; ++i) {
        fake_now += terminal_view::frame_interval_ns;
        console_refresh(con, true);
    }
    EXPECT_EQ(out.drain(), "");
}

TEST_F(view_test, GetchShowsTheScreenBeforeItWaits) {
    struct one_key final : key_source {
        bool key_waiting() override { return true; }
        int read_key() override { return 'k'; }
    } keys;
    con.keys = &keys;
    console_refresh(con);
    out.drain();
    change('w');
    EXPECT_EQ(getch(con), 'k');
    EXPECT_EQ(out.drain(), "w");
}

TEST_F(view_test, AVanishedTerminalStopsTheOutputOnly) {
    std::signal(SIGPIPE, SIG_IGN);
    out.close_read();
    change('x');
    console_refresh(con, true);
    EXPECT_TRUE(view.gone);
    change('y');
    console_refresh(con, true);
    console_stdout(con, "still running\n");
    EXPECT_EQ(row_text(con.model, 1).substr(1, 13), "still running");
    std::signal(SIGPIPE, SIG_DFL);
}

struct keyboard_test : ::testing::Test {
    pipe_pair in;
    terminal_keyboard keys{in.read_end, fake_clock};
    void SetUp() override { fake_now = 5'000'000'000; }
    // Looks and polls `calls` times without moving the clock; true when a key was waiting.
    bool any_waiting(int calls) {
        for (int i = 0; i < calls; ++i) {
            keys.look();
            if (keys.key_waiting()) return true;
        }
        return false;
    }
};

TEST_F(keyboard_test, KeysTypedAheadWaitAtTheFirstLook) {
    in.send("q\x1b[B");
    EXPECT_FALSE(keys.key_waiting()) << "not looked for yet";
    keys.look();
    EXPECT_TRUE(keys.key_waiting());
    EXPECT_EQ(keys.read_key(), 'q');
    EXPECT_TRUE(keys.key_waiting());
    EXPECT_EQ(keys.read_key(), 0);
    EXPECT_EQ(keys.read_key(), 80);
    EXPECT_FALSE(any_waiting(100));
}

// Looks come on time, however few the polls between them: the first look after a
// millisecond sees the key, the looks within it do not ask the terminal.
TEST_F(keyboard_test, TheInputIsLookedAtAtMostOncePerMillisecond) {
    EXPECT_FALSE(any_waiting(1));  // the first look: nothing there
    in.send("k");
    EXPECT_FALSE(any_waiting(10'000)) << "no look within the same millisecond";
    fake_now += terminal_keyboard::look_interval_ns;
    EXPECT_TRUE(any_waiting(1));
    EXPECT_EQ(keys.read_key(), 'k');
}

TEST_F(keyboard_test, ReadKeyWaitsForASequenceSentInPieces) {
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        in.send("\x1b[");  // two writes: the reader may see the first one alone
        in.send("5~");
    });
    EXPECT_EQ(keys.read_key(), 0);
    EXPECT_EQ(keys.read_key(), 73);
    typist.join();
}

TEST_F(keyboard_test, ALoneEscapeIsTwentySeven) {
    in.send("\x1b");
    EXPECT_EQ(keys.read_key(), 27);
    in.send("\x1bx");
    EXPECT_EQ(keys.read_key(), 27);
    EXPECT_EQ(keys.read_key(), 'x');
}

TEST_F(keyboard_test, EndOfInputMeansNoKeyEverComes) {
    in.close_write();
    EXPECT_EQ(keys.read_key(), 0) << "returns instead of waiting forever";
    EXPECT_TRUE(keys.gone);
    fake_now += terminal_keyboard::look_interval_ns;
    EXPECT_FALSE(any_waiting(100));
}

}  // namespace
}  // namespace talvor
