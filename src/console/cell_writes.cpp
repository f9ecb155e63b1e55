// The console's writes at fixed places: gotoxy and the cell stores of put_cells,
// blank_text and copy_cells, all through the one store of cell_store.h.
#include "console/cell_store.h"
#include "console/console.h"

namespace talvor {

namespace {

// How many of `count` cells from `column` of `row` lie on the screen; 0 when the place is off it.
int cells_on_screen(int column, int row, int count) {
    if (row < 1 || row > screen_rows || column < 1 || column > screen_columns || count <= 0) return 0;
    const int room = screen_columns - column + 1;
    return count < room ? count : room;
}

}  // namespace

void gotoxy(console& con, int x, int y) {
    screen_model& m = con.model;
    const text_window& w = m.window;
    if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) return;
    m.cursor_x = w.left + x - 1;
    m.cursor_y = w.top + y - 1;
}

void put_cells(console& con, int column, int row, const cell* cells, int count) {
    // Off the screen, the cell would not even be named: nothing is stored.
    if (const int n = cells_on_screen(column, row, count); n > 0) store_cells(con.model, column, row, cells, n);
}

void blank_text(console& con, int column, int row, int count) {
    screen_model& m = con.model;
    const int n = cells_on_screen(column, row, count);
    for (int x = column; x < column + n; ++x) store_cell(m, x, row, cell{' ', m.at(x, row).attr});
}

void copy_cells(console& con, const screen_model& from, int column, int row, int count) {
    const int n = cells_on_screen(column, row, count);
    if (n > 0) store_cells(con.model, column, row, &from.at(column, row), n);
}

}  // namespace talvor
