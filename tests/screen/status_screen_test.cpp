// The banner and the static frame, against a fixture laid out by hand from the screen's
// row table.
#include <gtest/gtest.h>

#include "console/console.h"
#include "screen/status_screen.h"
#include "screen/screen_text.h"

namespace talvor {
namespace {

using testing::read_screen_fixture;
using testing::screen_attrs;
using testing::screen_text;

const std::string fixture_path = TALVOR_SOURCE_DIR "/tests/screen/static_screen.txt";

TEST(StatusScreen, WholeStaticScreenMatchesTheFixture) {
    const testing::screen_fixture expected = read_screen_fixture(fixture_path);
    console con;
    draw_banner(con);
    _setcursortype(con, no_cursor);
    draw_status_screen(con);

    for (int row = 1; row <= screen_rows; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(screen_text(con.model, row), expected.text[static_cast<std::size_t>(row - 1)]);
        EXPECT_EQ(screen_attrs(con.model, row), expected.attrs[static_cast<std::size_t>(row - 1)]);
    }
    // Light grey for every live value; the window is still the key help's row.
    EXPECT_EQ(con.model.attr, 7);
    EXPECT_EQ(con.model.window, (text_window{1, 24, 80, 24}));
    EXPECT_EQ(con.model.cursor_x, 74);
    EXPECT_EQ(con.model.cursor_y, 24);
    EXPECT_FALSE(con.model.cursor_visible);
}

TEST(StatusScreen, NoStaticTextReachesColumnEighty) {
    console con;
    draw_banner(con);
    draw_status_screen(con);
    for (int row = 1; row <= screen_rows; ++row)
        EXPECT_EQ(con.model.at(screen_columns, row).ch, ' ') << "row " << row;
}

TEST(Banner, ClearsInTheStartUpAttributeAndLeavesTheCursorOnRowThree) {
    const testing::screen_fixture expected = read_screen_fixture(fixture_path);
    console con;
    // A session that started in yellow on blue, with something on the screen already.
    con.model.attr = con.model.startup_attr = 0x1E;
    con.model.cells[9][9] = cell{'X', 0x4F};
    draw_banner(con);

    EXPECT_EQ(screen_text(con.model, 1), expected.text[0]);
    EXPECT_EQ(screen_attrs(con.model, 1, 1, 76), expected.attrs[0].substr(0, 76));
    for (int row = 1; row <= screen_rows; ++row)
        for (int x = row == 1 ? 77 : 1; x <= screen_columns; ++x)
            ASSERT_EQ(con.model.at(x, row), (cell{' ', 0x1E})) << "column " << x << ", row " << row;
    EXPECT_EQ(con.model.cursor_x, 1);
    EXPECT_EQ(con.model.cursor_y, 3);
    EXPECT_EQ(con.model.attr, 135);
    EXPECT_EQ(con.model.window, (text_window{1, 1, 80, 25}));
}

}  // namespace
}  // namespace talvor
