// Skipping a cell that already shows its text leaves the model exactly as writing it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "analysis/cell_repaint.h"
#include "screen/paint.h"
#include "screen_text.h"

namespace talvor {
namespace {

// From random screens and texts (some of them what the cell already shows): repainting
// and plain writing give the same cells, window and cursor.
TEST(repaint_cell, leaves_what_writing_leaves) {
    std::mt19937 rng(6);
    const screen_cell where_all[] = {cells::calls_per_day, cells::doors_per_day, cells::rate_line, {75, 9, 80},
                                     cells::caller_number};
    int skipped = 0;
    for (int round = 0; round < 20000; ++round) {
        const screen_cell where = where_all[rng() % std::size(where_all)];
        console plain, repainted;
        const auto attr = static_cast<std::uint8_t>(rng() % 2 ? 7 : 1 + rng() % 15);
        std::string text;
        for (int n = static_cast<int>(rng() % 20); n > 0; --n) text += static_cast<char>("0123456789- x"[rng() % 13]);
        // What the cell shows before: nothing, this text written once, or scraps.
        for (console* c : {&plain, &repainted}) textattr(*c, attr);
        const int before = static_cast<int>(rng() % 3);
        std::mt19937 scraps(round);
        for (console* c : {&plain, &repainted}) {
            if (before == 1) {
                select_cell(*c, where);
                put_text(*c, text);
            } else if (before == 2) {
                scraps.seed(round);
                window(*c, where.left, where.row, where.right, where.row);
                for (int n = static_cast<int>(scraps() % 8); n > 0; --n) put_text(*c, std::string(1, "ab 7"[scraps() % 4]));
            }
            window(*c, 1, 1, 80, 25);  // somewhere else
        }
        select_cell(plain, where);
        put_text(plain, text);
        cell_paint paint;
        prepare_paint(paint, where, text, repainted.model.attr);
        if (model_shows(repainted.model, paint)) {
            place_as_painted(repainted, where, paint);
            ++skipped;
        } else {
            paint_cell(repainted, where, paint);
        }
        SCOPED_TRACE("text [" + text + "] at " + std::to_string(where.left) + "," + std::to_string(where.row));
        ASSERT_EQ(testing::differing_cells(plain.model, repainted.model), "");
        ASSERT_EQ(plain.model.window, repainted.model.window);
        ASSERT_EQ(plain.model.cursor_x, repainted.model.cursor_x);
        ASSERT_EQ(plain.model.cursor_y, repainted.model.cursor_y);
    }
    EXPECT_GT(skipped, 5000);  // the case the shortcut is for did come up
}

TEST(repaint_cell, is_skipped_only_when_every_decided_cell_matches) {
    console con;
    cell_paint paint;
    prepare_paint(paint, cells::calls_per_day, "12  ", con.model.attr);
    EXPECT_FALSE(model_shows(con.model, paint));  // blank cells
    paint_cell(con, cells::calls_per_day, paint);
    EXPECT_TRUE(model_shows(con.model, paint));
    // A column past the text is not the text's to decide.
    window(con, 27, 13, 28, 13);
    put_text(con, "Q");
    EXPECT_TRUE(model_shows(con.model, paint));
    // Its last blank is.
    window(con, 26, 13, 27, 13);
    put_text(con, "Q");
    EXPECT_FALSE(model_shows(con.model, paint));
    // And so is the attribute.
    paint_cell(con, cells::calls_per_day, paint);
    textattr(con, 15);
    EXPECT_FALSE(model_shows(con.model, paint));
}

}  // namespace
}  // namespace talvor
