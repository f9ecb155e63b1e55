// Row 24 of the status screen while the display files are written.
#include <gtest/gtest.h>

#include "display/display_cases.h"
#include "screen/cell_map.h"
#include "screen/progress.h"

namespace talvor {
namespace {

using namespace testing;

std::uint64_t other_memory() { return 300 * 1024; }

// Row 24 as the static screen and the scan could leave it: text in every column.
void fill_row_24(console& con) {
    window(con, 1, 24, 80, 24);
    put_text(con, "Press any key to stop, P to pause.  Available Memory: ........................");
    textattr(con, 7);
}

std::string columns(const console& con, int left, int right) {
    return row_text(con.model, 24).substr(static_cast<std::size_t>(left - 1),
                                          static_cast<std::size_t>(right - left + 1));
}

// What show_free_memory paints over the same row: the tail that the plain writer must
// leave behind it.
std::string memory_tail_after_repaint() {
    console reference;
    reference.memory = fixed_memory;
    fill_row_24(reference);
    call_stats stats;
    show_free_memory(reference, stats);
    return columns(reference, cells::free_memory.left, 80);
}

TEST(WritingProgress, RowAfterEachWriter) {
    temp_dir dir;
    test_console t;
    console& con = t.con;
    fill_row_24(con);
    const std::string untouched = columns(con, 49, cells::free_memory.left - 1);
    call_stats stats = sample_stats();
    display_files files;
    ASSERT_FALSE(open_display_files(files, dir / "B"));

    write_plain_display(con, stats, files.plain);
    EXPECT_EQ(columns(con, 1, 18), "Writing displays: ");
    EXPECT_EQ(columns(con, 19, 40), std::string(22, '\xDB'));
    EXPECT_EQ(columns(con, 41, 48), std::string(8, ' '));
    EXPECT_EQ(columns(con, 49, cells::free_memory.left - 1), untouched);
    EXPECT_EQ(columns(con, cells::free_memory.left, 80), memory_tail_after_repaint());
    EXPECT_EQ(stats.free_memory, fixed_memory());
    for (int x = 19; x <= 40; ++x) EXPECT_EQ(con.model.at(x, 24).attr, 7) << "column " << x;

    // The ANSI writer repaints its own 22 blocks over the plain writer's and leaves the
    // block window current with the cursor after the last block, where " Done!" goes.
    con.memory = other_memory;
    const std::string memory_before = columns(con, cells::free_memory.left, 80);
    write_ansi_display(con, stats, files.ansi);
    EXPECT_EQ(columns(con, 1, 18), "Writing displays: ");
    EXPECT_EQ(columns(con, 19, 40), std::string(22, '\xDB'));
    EXPECT_EQ(columns(con, 41, 48), std::string(8, ' '));
    EXPECT_EQ(columns(con, 49, cells::free_memory.left - 1), untouched);
    EXPECT_EQ(columns(con, cells::free_memory.left, 80), memory_before);
    EXPECT_EQ(con.model.window, (text_window{19, 24, 48, 24}));
    EXPECT_EQ(con.model.cursor_x, 41);
    EXPECT_EQ(con.model.cursor_y, 24);
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(row_text(con.model, row), std::string(80, ' '));
    EXPECT_FALSE(close_display_files(files));
}

// The ANSI writer clears the plain writer's blocks before it paints its first one.
TEST(WritingProgress, AnsiWriterStartsFromAnEmptyBlockWindow) {
    temp_dir dir;
    test_console t;
    console& con = t.con;
    call_stats stats = empty_stats();
    display_files files;
    ASSERT_FALSE(open_display_files(files, dir / "B"));
    write_plain_display(con, stats, files.plain);
    window(con, 19, 24, 48, 24);
    put_text(con, std::string(29, 'x'));
    write_ansi_display(con, stats, files.ansi);
    EXPECT_EQ(columns(con, 19, 48), std::string(22, '\xDB') + std::string(8, ' '));
    EXPECT_FALSE(close_display_files(files));
}

}  // namespace
}  // namespace talvor
