#include "screen/progress.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "screen/glyphs.h"
#include "screen/paint.h"

namespace talvor {

namespace {

constexpr int bar_row = cells::progress_cell(1).row;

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

// The positions from..to-1 that give `percent` of `length`. A scan stays in one percentage
// for a hundredth of the log, so the division is made once per hundredth.
struct percent_span {
    std::int64_t length = 0;
    std::int64_t from = 1;  // empty until the first reading
    std::int64_t to = 0;
    std::int32_t percent = 0;
};

percent_span span_of(std::int32_t percent, std::int64_t length) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    if (length <= 0) return {length, lowest, highest, 100};
    if (length > highest / 101) return {};  // too long to work out: no span
    // floor(100 * p / length) is `percent` exactly when ceil(percent * length / 100) <= p
    // and p < ceil((percent + 1) * length / 100).
    const std::int64_t from = percent == 0 ? lowest : (percent * length + 99) / 100;
    const std::int64_t to = percent == 100 ? highest : ((percent + 1) * length + 99) / 100;
    return {length, from, to, percent};
}

std::int32_t percent_at(std::int64_t position, std::int64_t length) {
    static percent_span span;
    if (length == span.length && position >= span.from && position < span.to) return span.percent;
    const std::int32_t percent = progress_percent(position, length);
    span = span_of(percent, length);
    return percent;
}

// "%3ld%" for 0 to 100.
using percent_text = std::array<char, 4>;

const percent_text& format_percent(std::int32_t percent) {
    static constexpr auto texts = [] {
        std::array<percent_text, 101> t{};
        for (int p = 0; p <= 100; ++p)
            t[static_cast<std::size_t>(p)] = {p >= 100 ? static_cast<char>('0' + p / 100) : ' ',
                                              p >= 10 ? static_cast<char>('0' + p / 10 % 10) : ' ',
                                              static_cast<char>('0' + p % 10), '%'};
        return t;
    }();
    return texts[static_cast<std::size_t>(percent)];
}

// True when the percentage cells show `text` in attribute `attr`.
bool percent_shown(const screen_model& m, const percent_text& text, std::uint8_t attr) {
    cell expected[4];
    for (std::size_t i = 0; i < text.size(); ++i)
        expected[i] = cell{static_cast<std::uint8_t>(text[i]), attr};
    const cell* shown = &m.cells[cells::percent.row - 1][cells::percent.left - 1];
    return std::memcmp(shown, expected, sizeof expected) == 0;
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
    const std::int32_t percent = percent_at(position, stats.log_length);
    stats.percent = percent;
    const int drawn = percent / 2;
    const screen_model& m = con.model;

    const percent_text& text = format_percent(percent);
    if (drawn == 0 || !percent_shown(m, text, m.attr)) {
        select_cell(con, cells::percent);
        put_text(con, std::string_view(text.data(), text.size()));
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

void show_free_memory(console& con, call_stats& stats) { show_free_memory(con, stats, farcoreleft(con)); }

void show_free_memory(console& con, call_stats& stats, std::uint64_t figure) {
    // The same figure as last time needs no formatting again, and cells that already
    // show its text in the current attribute need no writing: the window and the cursor
    // are put where the writing would leave them, and the row counts as written.
    static std::uint64_t formatted_bytes = 0;
    static memory_text formatted = format_memory(0);
    static cell image[memory_readout_width];
    static int image_attr = -1;

    stats.free_memory = figure;
    if (stats.free_memory != formatted_bytes) {
        formatted = format_memory(stats.free_memory);
        formatted_bytes = stats.free_memory;
        image_attr = -1;
    }
    screen_model& m = con.model;
    if (formatted.size == memory_readout_width) {
        if (image_attr != m.attr) {
            for (int i = 0; i < memory_readout_width; ++i)
                image[i] = cell{static_cast<std::uint8_t>(formatted.bytes[i]), m.attr};
            image_attr = m.attr;
        }
        const cell* shown = &m.cells[cells::free_memory.row - 1][cells::free_memory.left - 1];
        if (std::memcmp(shown, image, sizeof image) == 0) {
            m.window = text_window{cells::free_memory.left, cells::free_memory.row, cells::free_memory.right,
                                   cells::free_memory.row};
            m.cursor_x = cells::free_memory.left + memory_readout_width;
            m.cursor_y = cells::free_memory.row;
            m.damaged_rows |= 1u << (cells::free_memory.row - 1);
            return;
        }
    }
    select_cell(con, cells::free_memory);
    put_text(con, formatted.view());
}

progress_span progress_span_of(std::int64_t position, std::int64_t length) {
    const percent_span span = span_of(progress_percent(position, length), length);
    return {span.from, span.to};
}

}  // namespace talvor
