/*
 * Works out what a run of numbers leaves in a one-row cell without writing each of them.
 * write_number_run starts at the last number, has write_image put the columns it decides, then
 * jumps over the equally long numbers before it with stretch_floor or stretch_ceiling. The count
 * of decided columns passes from write to write and never shrinks, so an earlier number fills only
 * what later ones left open.
 */
#include "screen/number_run.h"

#include <array>
#include <charconv>
#include <limits>

#include "analysis/wrapping_add.h"
#include "screen/paint.h"

namespace talvor {

namespace {

constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();

// Where each stretch of 32-bit numbers that "%d" writes in as many characters begins.
constexpr std::array<std::int64_t, 20> stretch_starts = {
    lowest, -999'999'999, -99'999'999, -9'999'999, -999'999, -99'999, -9'999, -999, -99, -9,
    0,      10,           100,         1'000,      10'000,   100'000, 1'000'000, 10'000'000, 100'000'000,
    1'000'000'000};

// The text gets no terminating null. min_width must not pass 16, the size of the callers' buffers.
int text_of(std::int64_t value, int min_width, char* out) {
    char* end = std::to_chars(out, out + 12, value).ptr;
    while (end - out < min_width) *end++ = ' ';
    return static_cast<int>(end - out);
}

// The lowest and the highest number around `value` written as long as it.
std::int64_t stretch_floor(std::int64_t value, int min_width) {
    std::size_t i = stretch_starts.size() - 1;
    while (stretch_starts[i] > value) --i;
    // Padding can join neighbouring stretches: with min_width 4, 50 has its floor at -999 and its
    // ceiling at 9999, as all numbers between take four characters.
    const int length = number_length(value, min_width);
    while (i > 0 && number_length(stretch_starts[i] - 1, min_width) == length) --i;
    return stretch_starts[i];
}

std::int64_t stretch_ceiling(std::int64_t value, int min_width) {
    std::size_t j = 0;
    while (j < stretch_starts.size() && stretch_starts[j] <= value) ++j;
    const int length = number_length(value, min_width);
    while (j < stretch_starts.size() && number_length(stretch_starts[j], min_width) == length) ++j;
    return j < stretch_starts.size() ? stretch_starts[j] - 1 : highest;
}

// Writes what `value` leaves in the columns from `covered` on; returns the columns it decides.
int write_image(console& con, const screen_cell& where, std::int32_t value, int min_width, int covered) {
    char text[16];
    const int length = text_of(value, min_width, text);
    const int width = where.right - where.left + 1;
    const int decided = length < width ? length : width;
    // What stays in the row after the last scroll: 1234567 in six columns leaves "7" and five
    // blanks, and a text exactly as wide as the cell leaves only blanks.
    const int tail = length < width ? length : length % width;
    if (decided <= covered) return covered;
    cell image[screen_columns];
    for (int i = covered; i < decided; ++i)
        image[i] = cell{static_cast<std::uint8_t>(i < tail ? text[length - tail + i] : ' '), con.model.attr};
    put_cells(con, where.left + covered, where.row, image + covered, decided - covered);
    return decided;
}

}  // namespace

int number_length(std::int64_t value, int min_width) {
    char text[16];
    return text_of(value, min_width, text);
}

int write_number_run(console& con, const screen_cell& where, std::int32_t first, std::int32_t last, int step,
                     int min_width, int covered) {
    const int width = where.right - where.left + 1;
    // How many numbers of the run come before `value`.
    std::uint32_t before = step > 0 ? wrapping_distance(first, last) : wrapping_distance(last, first);
    std::int64_t value = last;
    for (;;) {
        // Going down from 101 to 98, 98 decides two columns, the jump lands on 100, and its last
        // digit fills the third: the cell shows 980.
        covered = write_image(con, where, static_cast<std::int32_t>(value), min_width, covered);
        if (covered >= width) return covered;
        // The numbers just before `value` that are as long as it decide no more columns.
        const std::int64_t edge = step > 0 ? stretch_floor(value, min_width) : stretch_ceiling(value, min_width);
        const std::int64_t same = step > 0 ? value - edge : edge - value;
        if (same >= before) return covered;
        // Here same is below before, so same + 1 fits in 32 bits and the count cannot drop below
        // zero.
        before -= static_cast<std::uint32_t>(same + 1);
        if (step > 0)
            value = edge == lowest ? highest : edge - 1;
        else
            value = edge == highest ? lowest : edge + 1;
    }
}

void place_after_number(console& con, const screen_cell& where, std::int32_t value, int min_width) {
    const int length = number_length(value, min_width);
    const int width = where.right - where.left + 1;
    select_cell(con, where);
    // gotoxy counts from the current window, so the cell is selected first. A text that exactly
    // fills the cell puts the cursor back at column 1.
    gotoxy(con, 1 + (length < width ? length : length % width), 1);
}

}  // namespace talvor
