/*
 * Counts one chunk of the log as if the log began there, and folds such counts, in file order,
 * into a running total. The plain loop takes each line the reader gives for the chunk; the window
 * loop takes whole calls, so it skips the tail of an earlier call, reads on to the next chunk's
 * first call and leaves its own last call open for merge_chunk to settle. The reader, the console
 * and the spare name shares live in the counter and are reused from chunk to chunk, so a counter
 * can serve one count at a time.
 */
#include "driver/chunk_count.h"

#include "analysis/count_line.h"
#include "analysis/phrase_finder.h"
#include "analysis/sample_rate.h"
#include "analysis/wrapping_add.h"

namespace talvor {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

chunk_counter::chunk_counter() {
    // The counter's console is painted for the traces its lines leave, so it gets no output
    // descriptor.
    con.stdout_fd = -1;
    textattr(con, startup_attribute);
}

namespace {

void start_report(chunk_counter& counter, const log_chunk& chunk, report_part& report) {
    report = report_part{};
    report.base = chunk.from;
    // The swap has to follow the reset, which would otherwise throw the spare shares away. They
    // may still hold rows of an earlier chunk, hence the clear below.
    std::swap(report.names, counter.spare_names);
    report.names.resize(counter.name_shares);
    for (deferred_name_rows& share : report.names) share.clear();
}

// A chunk's count begins empty, its samples before the first class-setting line kept in
// records of their own, one per class.
template <bool reporting>
void start_chunk(chunk_counter& counter, const log_chunk& chunk, chunk_count& out, call_stats (&as_class)[5]) {
    out.counted = counted_part{};
    if constexpr (reporting) start_report(counter, chunk, out.report);
    out.complete = true;
    start_part_traces(counter.con, out.traces);
    for (speed_class c : rated_classes) as_class[static_cast<int>(c)].speed_class = c;
}

// The rates each class took before the part knew its class.
void keep_rates_before_first_class(const call_stats (&as_class)[5], counted_part& part) {
    for (speed_class c : rated_classes)
        part.before_first_class[static_cast<int>(c)] = *rates_of(as_class[static_cast<int>(c)], c);
}

void finish_chunk(chunk_counter& counter, const call_stats (&as_class)[5], chunk_count& out) {
    counted_part& part = out.counted;
    // The line number starts at 1, so a part of 10 lines ends at 11. It is set before
    // finish_part_traces, which is handed this record.
    part.stats.line_number = wrapping_add(1, static_cast<std::int32_t>(part.lines));
    keep_rates_before_first_class(as_class, part);
    finish_part_traces(out.traces, counter.con, part.stats);
    out.end = counter.reader.ended;
    out.error = counter.reader.error;
}

template <bool reporting>
void count_chunk_lines(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size,
                       chunk_count& out) {
    call_stats as_class[5];
    start_chunk<reporting>(counter, chunk, out, as_class);
    counted_part& part = out.counted;

    log_reader& log = counter.reader;
    open_span(log, fd, chunk.from, chunk.to, block_size);
    call_stats& stats = part.stats;
    std::string_view line;
    out.position = chunk.from;
    while (read_piece(log, line)) {
        out.position = log_position(log);
        ++part.lines;
        const rules_acted acted = count_padded_line<reporting>(stats, line);
        if constexpr (reporting) report_line(out.report, stats, line, acted);
        if (leaves_traces(acted)) [[unlikely]] {
            const line_changes changes = changes_of(acted);
            paint_line_texts(counter.con, stats, changes, line);
            if (changes.caller_number) part.has_caller_line = true;
            note_part_line(out.traces, stats, changes);
        }
        // Counted into no class yet: each class takes it as it would.
        if (stats.speed_class == speed_class::none && is_transfer_line(line)) [[unlikely]]
            for (speed_class c : rated_classes) sample_rate(as_class[static_cast<int>(c)], line);
        // Every line counts in this loop, so the first line read is also the first counted. The
        // window loop asks has_counted_line instead, as its filter may pass over the first lines.
        if (part.lines == 1) [[unlikely]]
            note_first_part_line(out.traces, stats);
    }
    finish_chunk(counter, as_class, out);
}

template <bool reporting>
void count_window_lines(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size,
                        const date_window& window, chunk_count& out) {
    call_stats as_class[5];
    start_chunk<reporting>(counter, chunk, out, as_class);
    counted_part& part = out.counted;
    call_stats as_class_at_call[5];  // as they stood where the current call began
    for (int c = 0; c < 5; ++c) as_class_at_call[c] = as_class[c];
    bool as_class_changed = false;   // ... and since then they took a sample
    bool caller_set = false, caller_set_at_call = false;  // a counted line set the caller number

    log_reader& log = counter.reader;
    open_span(log, fd, chunk.from, to_end_of_file, block_size);  // calls read on past the chunk
    call_stats& stats = part.stats;
    call_filter filter;
    start_call_filter(filter, window, stats);
    // The first chunk begins with the log; the others with the first line of a call.
    bool in_calls = chunk.from == 0;
    bool kept_call = false;  // a call of the part counts
    std::string_view line;
    out.position = out.calls_end = chunk.from;
    for (;;) {
        // A call belongs to the chunk in which its first line starts. With chunk.to at 1000, a
        // call line starting at 990 is counted here even if it ends at 1040; one starting at 1000
        // is left to the next chunk.
        const std::int64_t before = log_position(log);
        if (!read_piece(log, line)) {
            out.calls_end = out.position;
            break;
        }
        const bool call_begins = begins_call(line);
        if (call_begins && chunk.to != to_end_of_file && before >= chunk.to) {  // the next chunk's calls
            out.calls_end = before;
            // The reader was opened to the end of the file, so the end of the span is marked by
            // hand; finish_chunk copies it, and ends_text then knows that the text goes on.
            log.ended = reader_end::span_end;
            break;
        }
        if (!in_calls) {
            // Skipped lines move the position but not part.lines. A chunk that lies wholly inside
            // an earlier chunk's call therefore ends with 0 lines, and merge_chunk passes over it.
            out.position = log_position(log);
            if (!call_begins) continue;  // the last call of the chunk before goes on
            in_calls = true;
        }
        out.position = log_position(log);
        ++part.lines;
        // Read before filter_line, which moves the filter on: it tells whether this line closes an
        // earlier call or begins the part's first one.
        const bool settles = filter.current != call_filter::call::none_yet;
        const filter_step step = filter_line(filter, stats, line, call_begins);
        if constexpr (reporting)
            if (step.put_back) drop_open_call(out.report);
        if (call_begins) {
            // The closed call does not count, so the traces, the class records and the caller flag
            // return to where that call began, along with the record.
            if (step.put_back && settles) {
                note_part_put_back(counter.con, out.traces, stats, step.rates_changed, kept_call);
                if (as_class_changed)
                    for (int c = 0; c < 5; ++c) as_class[c] = as_class_at_call[c];
                caller_set = caller_set_at_call;
            }
            kept_call = kept_call || (settles && !step.put_back);
            // The restore above must come first. With 3 samples before the call and 2 in it, a
            // call put back leaves 3 in both arrays, and a call that counts moves the saved copy
            // up to 5.
            if (as_class_changed)
                for (int c = 0; c < 5; ++c) as_class_at_call[c] = as_class[c];
            as_class_changed = false;
            caller_set_at_call = caller_set;
        }
        // The line is already in part.lines, so line numbers run on over calls that do not count.
        if (!step.counts) continue;
        const rules_acted acted = count_padded_line<reporting>(stats, line);
        if constexpr (reporting) report_line(out.report, stats, line, acted);
        if (leaves_traces(acted)) [[unlikely]] {
            const line_changes changes = changes_of(acted);
            paint_line_texts(counter.con, stats, changes, line);
            note_part_line(out.traces, stats, changes);
            if (changes.rate_line) out.traces.has_transfer_line = true;
            if (changes.caller_number) caller_set = true;
        }
        if (stats.speed_class == speed_class::none && is_transfer_line(line)) [[unlikely]] {
            for (speed_class c : rated_classes) sample_rate(as_class[static_cast<int>(c)], line);
            as_class_changed = true;
        }
        if (!out.traces.has_counted_line) [[unlikely]]
            note_first_part_line(out.traces, stats);
    }
    // The last call is left open, with the part as it stood where it began.
    out.open_call = filter.current;
    // Everything here is as it stood at the open call's first line except the line count, which
    // covers the whole part because lines stay counted even when their call is put back.
    if (filter.current != call_filter::call::none_yet) {
        counted_part& before = out.before_open_call;
        before.stats = filter.at_start;  // the part where the call began
        before.lines = part.lines;
        before.has_caller_line = caller_set_at_call;
        keep_rates_before_first_class(as_class_at_call, before);
    }
    part.has_caller_line = caller_set;
    finish_chunk(counter, as_class, out);
}

}  // namespace

void count_chunk(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size, chunk_count& out,
                 bool reporting) {
    if (reporting)
        count_chunk_lines<true>(counter, fd, chunk, block_size, out);
    else
        count_chunk_lines<false>(counter, fd, chunk, block_size, out);
}

void count_chunk_in_window(chunk_counter& counter, int fd, const log_chunk& chunk, std::size_t block_size,
                           const date_window& window, chunk_count& out, bool reporting) {
    if (reporting)
        count_window_lines<true>(counter, fd, chunk, block_size, window, out);
    else
        count_window_lines<false>(counter, fd, chunk, block_size, window, out);
}

// A span_end is not among these: the chunk stopped at its own bound, and the chunks after it still
// belong to the text.
bool ends_text(const chunk_count& chunk) {
    return chunk.end == reader_end::ctrl_z || chunk.end == reader_end::read_error ||
           chunk.end == reader_end::end_of_file;
}

// Chunks must come in file order, each once, since the chunk's report is moved from. With a
// filter, the call left open by earlier chunks is settled before anything is added.
void merge_chunk(console& con, live_screen& live, call_stats& total, merged_lines& merged, chunk_count& chunk,
                 report_part* report, call_filter* filter, std::vector<deferred_name_rows>* names) {
    if (chunk.counted.lines == 0) return;
    if (filter != nullptr) {  // the open call ends where the chunk's first call begins
        if (const filter_step step = finish_call_filter(*filter, total); step.put_back) {
            if (report != nullptr) drop_open_call(*report);
            note_put_back(con, live, total, step.rates_changed);
        }
    }
    // Copied after the open call is settled and before the chunk is added: the report, the traces
    // and the filter's new starting record all need the total as it stood between the two.
    const call_stats earlier = total;
    if (report != nullptr) add_report_part(*report, earlier.speed_class, std::move(chunk.report), names);
    add_counted_part(total, merged.lines, chunk.counted);
    merge_part_traces(live, earlier, total, chunk.traces, !live.started && chunk.traces.has_counted_line);
    if (filter != nullptr && chunk.open_call != call_filter::call::none_yet) {
        filter->current = chunk.open_call;
        // Should the open call not count, the total goes back to this record: all before the chunk
        // plus the chunk up to that call. merged.lines must still exclude the chunk here; after
        // 100 lines, a chunk of 40 is added at 100, and the sum becomes 140 below.
        filter->at_start = earlier;
        add_counted_part(filter->at_start, merged.lines, chunk.before_open_call);
    }
    merged.lines += chunk.counted.lines;
    merged.position = chunk.position;
}

}  // namespace talvor
