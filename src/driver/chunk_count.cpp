#include "driver/chunk_count.h"

#include "analysis/count_line.h"
#include "analysis/phrase_finder.h"
#include "analysis/sample_rate.h"
#include "analysis/wrapping_add.h"

namespace talvor {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

chunk_counter::chunk_counter() {
    con.stdout_fd = -1;
    textattr(con, startup_attribute);
}

void count_chunk(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size, chunk_count& out) {
    counted_part& part = out.counted;
    part = counted_part{};
    out.complete = true;
    start_part_traces(counter.con, out.traces);

    // Records of their own for the samples before the first class-setting line, one per class.
    call_stats as_class[5];
    for (speed_class c : rated_classes) as_class[static_cast<int>(c)].speed_class = c;

    log_reader& log = counter.reader;
    open_span(log, fd, chunk.from, chunk.to, block_size);
    call_stats& stats = part.stats;
    std::string_view line;
    out.position = chunk.from;
    while (read_piece(log, line)) {
        out.position = log_position(log);
        ++part.lines;
        const rules_acted acted = count_padded_line(stats, line);
        if (leaves_traces(acted)) [[unlikely]] {
            const line_changes changes = changes_of(acted);
            paint_line_texts(counter.con, stats, changes, line);
            if (changes.caller_number) part.has_caller_line = true;
            note_part_line(out.traces, stats, changes);
        }
        // Counted into no class yet: each class takes it as it would.
        if (stats.speed_class == speed_class::none && is_transfer_line(line)) [[unlikely]]
            for (speed_class c : rated_classes) sample_rate(as_class[static_cast<int>(c)], line);
        if (part.lines == 1) [[unlikely]]
            out.traces.after_first_line = averaged_of(stats);
    }
    stats.line_number = wrapping_add(1, static_cast<std::int32_t>(part.lines));
    for (speed_class c : rated_classes)
        part.before_first_class[static_cast<int>(c)] = *rates_of(as_class[static_cast<int>(c)], c);
    finish_part_traces(out.traces, counter.con, stats);
    out.end = log.ended;
    out.error = log.error;
}

bool ends_text(const chunk_count& chunk) {
    return chunk.end == reader_end::ctrl_z || chunk.end == reader_end::read_error ||
           chunk.end == reader_end::end_of_file;
}

void merge_chunk(live_screen& live, call_stats& total, merged_lines& merged, const chunk_count& chunk) {
    if (chunk.counted.lines == 0) return;
    const call_stats earlier = total;
    add_counted_part(total, merged.lines, chunk.counted);
    merge_part_traces(live, earlier, total, chunk.traces, merged.lines == 0);
    merged.lines += chunk.counted.lines;
    merged.position = chunk.position;
}

}  // namespace talvor
