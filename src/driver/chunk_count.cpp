#include "driver/chunk_count.h"

#include <algorithm>

#include "analysis/calendar.h"
#include "analysis/count_line.h"
#include "analysis/phrase_finder.h"
#include "analysis/sample_rate.h"
#include "screen/cell_map.h"
#include "screen/rate_line.h"

namespace talvor {

namespace {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

// The cells whose writes the merge lays over one another: the texts of row 2 and the
// door-line echo of row 17. A shorter text leaves the tail of a longer one, so these
// show every chunk's writes, each chunk's over the earlier ones'.
constexpr screen_cell traced_cells[] = {cells::caller_number, cells::last_date, cells::last_time,
                                        cells::door_line_area};

cell* row_of(written_cells& written, int row) { return row == 2 ? written.row_2.data() : written.row_17.data(); }
const cell* row_of(const written_cells& written, int row) {
    return row == 2 ? written.row_2.data() : written.row_17.data();
}

constexpr speed_class rate_classes[] = {speed_class::s1200, speed_class::s2400, speed_class::s9600,
                                        speed_class::s14400};

// Samples of a later chunk added to those before it: the same as taking them one at a
// time after them (counts modulo 2^32, the average of the whole).
void add_rates(rate_class& total, const rate_class& later) {
    if (later.samples == 0 && later.max == 0 && later.sum == 0) return;
    total.max = std::max(total.max, later.max);
    total.samples += later.samples;
    total.sum += later.sum;
    if (total.samples != 0) total.average = static_cast<std::uint32_t>(total.sum / total.samples);
}

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

averaged_counts averaged_of(const call_stats& stats) {
    return {stats.counts[counter::callers], stats.counts[counter::downloads], stats.counts[counter::doors_run]};
}

// A chunk's counts after the counts of the chunks before it.
averaged_counts after_earlier(const averaged_counts& earlier, const averaged_counts& chunk) {
    return {wrapping_sum(earlier[0], chunk[0]), wrapping_sum(earlier[1], chunk[1]), wrapping_sum(earlier[2], chunk[2])};
}

}  // namespace

chunk_counter::chunk_counter() {
    con.stdout_fd = -1;
    con.model.attr = startup_attribute;
}

void count_chunk(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size, chunk_count& out) {
    out.stats = call_stats{};
    out.lines = 0;
    out.has_caller_line = false;
    out.before_first_class = {};
    out.has_transfer_line = false;
    out.date_changes.clear();
    out.complete = true;
    screen_model& model = counter.con.model;
    for (const screen_cell& c : traced_cells)
        for (int x = c.left; x <= c.right; ++x) model.cells[c.row - 1][x - 1] = unwritten_cell;

    // Records of their own for the samples before the first class-setting line, one per class.
    call_stats as_class[5];
    for (speed_class c : rate_classes) as_class[static_cast<int>(c)].speed_class = c;

    log_reader& log = counter.reader;
    open_span(log, fd, chunk.from, chunk.to, block_size);
    call_stats& stats = out.stats;
    std::string_view line;
    fixed_text<8> noted_date;  // the date of the chunk's last call line
    while (read_piece(log, line)) {
        ++out.lines;
        const rules_acted acted = count_padded_line(stats, line);
        if (leaves_traces(acted)) [[unlikely]] {
            const line_changes changes = changes_of(acted);
            paint_line_texts(counter.con, stats, changes, line);
            if (changes.caller_number) out.has_caller_line = true;
            if (changes.call_time && (out.date_changes.empty() || stats.last_date != noted_date)) {
                if (out.date_changes.size() == most_date_changes) {
                    out.complete = false;
                    return;
                }
                averaged_counts before = averaged_of(stats);
                const bool counted[3] = {changes.counted_caller, changes.counted_download, changes.counted_door};
                for (std::size_t k = 0; k < before.size(); ++k)
                    if (counted[k]) before[k] = wrapping_sum(before[k], -1);
                out.date_changes.push_back({before, averaged_of(stats), stats.last_date});
                noted_date = stats.last_date;
            }
        }
        // Counted into no class yet: each class takes it as it would.
        if (stats.speed_class == speed_class::none && is_transfer_line(line)) [[unlikely]]
            for (speed_class c : rate_classes) sample_rate(as_class[static_cast<int>(c)], line);
        if (out.lines == 1) [[unlikely]]
            out.after_first_line = averaged_of(stats);
    }
    stats.line_number = static_cast<std::int32_t>(1u + out.lines);
    out.has_transfer_line = stats.have_transfer_line;
    for (speed_class c : rate_classes)
        out.before_first_class[static_cast<int>(c)] = *rates_of(as_class[static_cast<int>(c)], c);
    out.position = log_position(log);
    out.end = log.ended;
    out.error = log.error;
    for (const screen_cell& c : traced_cells)
        for (int x = c.left; x <= c.right; ++x) row_of(out.cells, c.row)[x - 1] = model.cells[c.row - 1][x - 1];
}

bool ends_text(const chunk_count& chunk) {
    return chunk.end == reader_end::ctrl_z || chunk.end == reader_end::read_error ||
           chunk.end == reader_end::end_of_file;
}

void merge_chunk(live_screen& live, call_stats& total, merged_lines& merged, const chunk_count& chunk) {
    if (chunk.lines == 0) return;
    const call_stats& part = chunk.stats;

    // The per-day averages: the first line of the log writes them over a span of 0 (its
    // date, if it has one, is the first and the last); then each change of the span
    // writes them up to the line before it and for the line itself.
    const averaged_counts earlier = averaged_of(total);
    if (merged.lines == 0) note_averages(live, {}, chunk.after_first_line, 0);
    fixed_text<8> first_date = total.first_date;
    bool have_first_call = total.have_first_call;
    for (const date_change& change : chunk.date_changes) {
        if (!have_first_call) first_date = change.last_date;
        have_first_call = true;
        note_averages(live, after_earlier(earlier, change.before), after_earlier(earlier, change.after),
                      days_between(first_date.view(), change.last_date.view()));
    }

    // The written cells over what the shadow shows.
    screen_model& shadow = live.shadow.model;
    for (const screen_cell& c : traced_cells) {
        const cell* written = row_of(chunk.cells, c.row);
        for (int x = c.left; x <= c.right; ++x)
            if (!(written[x - 1] == unwritten_cell)) shadow.cells[c.row - 1][x - 1] = written[x - 1];
    }

    // Lines and counters add modulo 2^32, as counting them one at a time wraps.
    merged.lines += chunk.lines;
    total.line_number = static_cast<std::int32_t>(1u + merged.lines);
    for (std::size_t k = 0; k < counter_count; ++k)
        total.counts.values[k] = wrapping_sum(total.counts.values[k], part.counts.values[k]);

    // The caller number of the last caller line; the first call of the first chunk with
    // a call line, the last call of the last one, and the day span between them.
    if (chunk.has_caller_line) total.caller_number = part.caller_number;
    if (part.have_first_call) {
        if (!total.have_first_call) {
            total.first_date = part.first_date;
            total.first_time = part.first_time;
            total.have_first_call = true;
        }
        total.last_date = part.last_date;
        total.last_time = part.last_time;
        total.day_span = days_between(total.first_date.view(), total.last_date.view());
    }

    // Samples before the chunk's first class-setting line go to the class the earlier
    // chunks left; the chunk's own class, where it set one, holds after it.
    const speed_class earlier_class = total.speed_class;
    for (speed_class c : rate_classes) {
        if (c == earlier_class) add_rates(*rates_of(total, c), chunk.before_first_class[static_cast<int>(c)]);
        add_rates(*rates_of(total, c), *rates_of(part, c));
    }
    if (part.speed_class != speed_class::none) total.speed_class = part.speed_class;
    total.have_transfer_line = total.have_transfer_line || part.have_transfer_line;

    // The rate line as its last writing leaves it: the text, then blanks to the end of
    // the row. Every text ends in three blanks and is at most one character shorter than
    // the one before (one sample changes one average, which loses at most one digit
    // inside its window), so what longer texts left past it is blanks, as is the row
    // before the first one.
    if (chunk.has_transfer_line) {
        const screen_cell& row = cells::rate_line;
        for (int x = row.left; x <= row.right; ++x) shadow.cells[row.row - 1][x - 1] = cell{' ', shadow.attr};
        show_rate_line(live.shadow, total);
    }

    merged.position = chunk.position;
}

}  // namespace talvor
