// Row 24 of the status screen while the display files are written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixed_memory.h"
#include "display/display_cases.h"
#include "driver/display_writing.h"
#include "screen/cell_map.h"
#include "screen/progress.h"

namespace talvor {
namespace {

using namespace testing;

// Row 24 as the static screen and the scan could leave it: text in every column.
void fill_row_24(console& con) {
    window(con, 1, 24, 80, 24);
    put_text(con, "Press any key to stop, P to pause.  Available Memory: ........................");
    textattr(con, 7);
}

std::string columns(const std::string& row, int left, int right) {
    return row.substr(static_cast<std::size_t>(left - 1), static_cast<std::size_t>(right - left + 1));
}
std::string columns(const console& con, int left, int right) { return columns(row_text(con.model, 24), left, right); }

// What show_free_memory paints over the same row: the tail that the plain file's blocks
// leave behind them.
std::string memory_tail_after_repaint() {
    console reference;
    reference.memory = fixed_memory;
    fill_row_24(reference);
    show_free_memory(reference, farcoreleft(reference));
    return columns(reference, cells::free_memory.left, 80);
}

// Row 24 of every frame offered while the files are written.
struct row_24_frames final : console_view {
    std::vector<std::string> rows;
    void present(screen_model& m, bool) override { rows.push_back(row_text(m, 24)); }
    void stdout_written(screen_model&) override {}
};

// The block window, columns 19 to 48, with `shown` blocks.
std::string blocks(int shown) {
    const auto n = static_cast<std::size_t>(shown);
    return std::string(n, '\xDB') + std::string(30 - n, ' ');
}

TEST(WritingProgress, RowAfterTheFiles) {
    temp_dir dir;
    console con;
    con.memory = fixed_memory;
    fill_row_24(con);
    const std::string untouched = columns(con, 49, cells::free_memory.left - 1);
    call_stats stats = sample_stats();
    display_files files;
    ASSERT_FALSE(open_display_files(files, dir / "B"));

    write_display_files(con, stats, files);
    EXPECT_EQ(columns(con, 1, 18), "Writing displays: ");
    EXPECT_EQ(columns(con, 19, 48), blocks(22));
    EXPECT_EQ(columns(con, 49, cells::free_memory.left - 1), untouched);
    EXPECT_EQ(columns(con, cells::free_memory.left, 80), memory_tail_after_repaint());
    for (int x = 19; x <= 40; ++x) EXPECT_EQ(con.model.at(x, 24).attr, 7) << "column " << x;
    // The block window stays current with the cursor after the last block, where
    // " Done!" goes.
    EXPECT_EQ(con.model.window, (text_window{19, 24, 48, 24}));
    EXPECT_EQ(con.model.cursor_x, 41);
    EXPECT_EQ(con.model.cursor_y, 24);
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(row_text(con.model, row), std::string(80, ' '));
    EXPECT_FALSE(close_display_files(files));
}

// A frame after each line handed to a file: the plain file's blocks over the old free
// memory figure, then the figure read again and the ANSI file's blocks from an empty
// block window.
TEST(WritingProgress, FrameAfterEachLine) {
    temp_dir dir;
    console con;
    con.memory = fixed_memory;
    fill_row_24(con);
    const std::string before = row_text(con.model, 24);
    row_24_frames frames;
    con.view = &frames;
    call_stats stats = empty_stats();
    display_files files;
    ASSERT_FALSE(open_display_files(files, dir / "B"));
    write_display_files(con, stats, files);
    ASSERT_EQ(frames.rows.size(), 44u);
    for (int k = 0; k < 44; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const std::string& row = frames.rows[static_cast<std::size_t>(k)];
        EXPECT_EQ(columns(row, 1, 18), "Writing displays: ");
        EXPECT_EQ(columns(row, 19, 48), blocks(k % 22 + 1));
        EXPECT_EQ(columns(row, 49, 80),
                  k < 22 ? columns(before, 49, 80)
                         : columns(before, 49, cells::free_memory.left - 1) + memory_tail_after_repaint());
    }
    EXPECT_FALSE(close_display_files(files));
}

}  // namespace
}  // namespace talvor
