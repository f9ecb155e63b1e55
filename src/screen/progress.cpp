#include "screen/progress.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "screen/glyphs.h"
#include "screen/paint.h"

namespace talvor {

namespace {

constexpr int bar_row = cells::progress_cell(1).row;

// True when the cells of `c` from its left column on hold `text` in attribute `attr`.
bool cells_hold(const screen_model& m, const screen_cell& c, std::string_view text, std::uint8_t attr) {
    const cell* at = &m.cells[c.row - 1][c.left - 1];
    for (std::size_t i = 0; i < text.size(); ++i)
        if (at[i] != cell{static_cast<std::uint8_t>(text[i]), attr}) return false;
    return true;
}

// True when bar cells 1 to count all show the shade in attribute `attr`.
bool bar_drawn(const screen_model& m, int count, std::uint8_t attr) {
    // A row of shaded cells to compare against, made again only when the attribute changes.
    static cell drawn_row[cells::progress_cells];
    static int drawn_attr = -1;
    if (drawn_attr != attr) {
        for (cell& c : drawn_row) c = cell{static_cast<std::uint8_t>(glyph::shade), attr};
        drawn_attr = attr;
    }
    const cell* first = &m.cells[bar_row - 1][cells::progress_cell(1).left - 1];
    return std::memcmp(first, drawn_row, sizeof(cell) * static_cast<std::size_t>(count)) == 0;
}

// 100 * position / length, truncated and kept to 0..100: a log can grow while it is read,
// may pass 2 GiB, and has length 0 when it grew from empty (that counts as complete).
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

// "%3ld%" for 0 to 100.
struct percent_text {
    char bytes[4];
    std::string_view view() const { return {bytes, sizeof bytes}; }
};

percent_text format_percent(std::int32_t percent) {
    percent_text t{{' ', ' ', ' ', '%'}};
    int i = 2;
    do {
        t.bytes[static_cast<std::size_t>(i--)] = static_cast<char>('0' + percent % 10);
        percent /= 10;
    } while (percent > 0 && i >= 0);
    return t;
}

// The readout stays clear of the last column of its window.
constexpr int memory_readout_width = cells::free_memory.right - cells::free_memory.left;

// "<number><unit> ": whole KiB below 10000 of them, else whole MiB below 10000, else GiB;
// padded with blanks to the readout's width.
struct memory_text {
    char bytes[24];
    std::uint8_t size;
    std::string_view view() const { return {bytes, size}; }
};

memory_text format_memory(std::uint64_t bytes) {
    memory_text t{};
    std::uint64_t figure = bytes >> 10;
    char unit = 'k';
    if (figure >= 10000) {
        figure = bytes >> 20;
        unit = 'M';
    }
    if (figure >= 10000) {
        figure = bytes >> 30;
        unit = 'G';
    }
    char* end = std::to_chars(t.bytes, t.bytes + 20, figure).ptr;
    *end++ = unit;
    *end++ = ' ';
    // Blanks up to the readout's width clear what a longer figure or another unit left.
    while (end - t.bytes < memory_readout_width) *end++ = ' ';
    t.size = static_cast<std::uint8_t>(end - t.bytes);
    return t;
}

}  // namespace

// The percentage and every bar cell up to it, as a full repaint leaves them; a write whose
// cells already hold its text in the current attribute is skipped. The last write of the
// full repaint is always made, so that window and cursor end where that repaint leaves them.
void show_progress(console& con, call_stats& stats, std::int64_t position) {
    const std::int32_t percent = progress_percent(position, stats.log_length);
    stats.percent = percent;
    const percent_text text = format_percent(percent);
    const int drawn = percent / 2;
    const screen_model& m = con.model;

    if (drawn == 0 || !cells_hold(m, cells::percent, text.view(), m.attr)) {
        select_cell(con, cells::percent);
        put_text(con, text.view());
    }
    if (drawn == 0) return;
    if (!bar_drawn(m, drawn - 1, m.attr)) {
        for (int k = 1; k < drawn; ++k) {
            select_cell(con, cells::progress_cell(k));
            put_text(con, std::string_view(&glyph::shade, 1));
        }
    }
    select_cell(con, cells::progress_cell(drawn));
    put_text(con, std::string_view(&glyph::shade, 1));
}

void show_free_memory(console& con, call_stats& stats) {
    // The same figure as last time needs no formatting again.
    static std::uint64_t formatted_bytes = 0;
    static memory_text formatted = format_memory(0);

    select_cell(con, cells::free_memory);
    stats.free_memory = farcoreleft(con);
    if (stats.free_memory != formatted_bytes) {
        formatted = format_memory(stats.free_memory);
        formatted_bytes = stats.free_memory;
    }
    put_text(con, formatted.view());
}

}  // namespace talvor
