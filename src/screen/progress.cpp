#include "screen/progress.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "record/glyphs.h"
#include "screen/paint.h"

namespace talvor {

namespace {

// The readout stays clear of the last column of its window.
constexpr int memory_readout_width = cells::free_memory.right - cells::free_memory.left;

}  // namespace

// A log can grow while it is read, may pass 2 GiB, and has length 0 when it grew from
// empty (that counts as complete).
std::int32_t progress_percent(std::int64_t position, std::int64_t length) {
    if (length <= 0 || position >= length) return 100;
    if (position <= 0) return 0;
    // position < length: the quotient is below 100. Past 92 PB the product would not fit,
    // and hundredths of the length do as well.
    constexpr std::int64_t largest_exact = std::numeric_limits<std::int64_t>::max() / 100;
    if (position > largest_exact)
        return static_cast<std::int32_t>(std::min<std::int64_t>(position / (length / 100), 99));
    return static_cast<std::int32_t>(position * 100 / length);
}

// "%3ld%" in its cell, then every bar cell up to it: a cell of the bar stands for two
// percent, and none is ever cleared.
void show_progress(console& con, std::int32_t percent) {
    const char text[4] = {percent >= 100 ? static_cast<char>('0' + percent / 100) : ' ',
                          percent >= 10 ? static_cast<char>('0' + percent / 10 % 10) : ' ',
                          static_cast<char>('0' + percent % 10), '%'};
    select_cell(con, cells::percent);
    put_text(con, std::string_view(text, sizeof text));
    for (int k = 1; k <= percent / 2; ++k) {
        select_cell(con, cells::progress_cell(k));
        put_text(con, std::string_view(&glyph::shade, 1));
    }
}

// "<number><unit> ": whole KiB below 10000 of them, else whole MiB below 10000, else GiB;
// padded with blanks to the readout's width, which clear what a longer figure left.
void show_free_memory(console& con, std::uint64_t free_memory) {
    std::uint64_t figure = free_memory >> 10;
    char unit = 'k';
    if (figure >= 10000) {
        figure = free_memory >> 20;
        unit = 'M';
    }
    if (figure >= 10000) {
        figure = free_memory >> 30;
        unit = 'G';
    }
    char text[24];
    char* end = std::to_chars(text, text + 20, figure).ptr;
    *end++ = unit;
    *end++ = ' ';
    while (end - text < memory_readout_width) *end++ = ' ';
    select_cell(con, cells::free_memory);
    put_text(con, std::string_view(text, static_cast<std::size_t>(end - text)));
}

}  // namespace talvor
