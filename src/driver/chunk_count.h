// One chunk of the log counted on its own, as if it were the whole log, into a part of
// each consumer of the scan (scan_sink.h), with what the merge needs to add it to the
// count of the chunks before it: merging them in file order gives the record
// (analysis/count_merge.h), the traced cells (screen/trace_merge.h) and the report that
// counting the lines one after another gives.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/count_line.h"
#include "analysis/date_window.h"
#include "analysis/line_rules.h"
#include "analysis/phrase_finder.h"
#include "analysis/wrapping_add.h"
#include "driver/log_chunks.h"
#include "driver/log_reader.h"
#include "driver/scan_sink.h"
#include "record/call_stats.h"

namespace talvor {

static_assert(piece_padding >= line_padding, "the classifier reads the reader's pieces past their ends");

template <class... On>
struct chunk_count {
    call_stats stats;        // the record, counted from the initial one
    std::uint32_t lines = 0;
    std::int64_t position = 0;  // the log position after its last line (its start, without one)
    // Through a date window: where its calls end, and those of the next chunk begin. Its
    // last call is left open (the merge settles it where the next call begins, as the
    // read loop does): how far the filter had got with it, and the record as it stood
    // where it began.
    std::int64_t calls_end = 0;
    call_filter::call open_call = call_filter::call::none_yet;
    call_stats at_open_call;
    day_bounds seen;  // the real dates of its calls, in the window or not
    reader_end end = reader_end::none;
    int error = 0;  // errno of the read that failed, when one did
    // False where its counting ran out of memory: the read loop counts the log from the
    // chunk's start on.
    bool complete = true;
    chunk_parts<On...> parts;  // each consumer's
};

// What a thread needs to count chunks: a reader with a block of its own, and the
// consumers' states of the thread.
template <class... On>
struct chunk_counter {
    log_reader reader;
    thread_states<On...> threads;
    template <class Sink>
    chunk_counter(Sink& sink, std::size_t t) : threads(sink, t) {}
};

// True when the text ends with this chunk (a Ctrl-Z, a read error, or the end of the
// file before the chunk's end): the chunks after it are not part of the text.
inline bool ends_text(reader_end end) {
    return end == reader_end::ctrl_z || end == reader_end::read_error || end == reader_end::end_of_file;
}

namespace chunk_detail {

// What the loops of a chunk (count_chunk, count_chunk_in_dates) share as
// line_rules::count_lines runs them: the reader's marks, and each line counted into the
// chunk's parts.
template <class... On>
struct chunk_lines {
    static constexpr bool for_report = chunk_parts<On...>::reads_places;
    static constexpr bool filters = false;
    log_reader& log;
    call_stats& stats;
    chunk_count<On...>& out;
    TALVOR_INLINE bool candidates(std::string_view line, std::uint64_t (&marked)[2]) const {
        return piece_candidates(log, line, marked);
    }
    TALVOR_INLINE void counted(std::string_view line, const rules_acted& acted) { out.parts.line({line, acted, stats}); }
};

template <class... On>
void begin_chunk(chunk_counter<On...>& counter, const log_chunk& chunk, chunk_count<On...>& out) {
    out.stats = call_stats{};
    out.lines = 0;
    out.complete = true;
    out.position = chunk.from;
    out.parts.begin(counter.threads, {chunk.from});
}

template <class... On>
void end_chunk(chunk_counter<On...>& counter, chunk_count<On...>& out, bool call_open) {
    out.stats.line_number = wrapping_add(1, static_cast<std::int32_t>(out.lines));
    out.parts.end(counter.threads, {out.stats, call_open});
    out.end = counter.reader.ended;
    out.error = counter.reader.error;
}

// The lines of count_chunk: every line of the chunk.
template <class... On>
struct lines_of_chunk : chunk_lines<On...> {
    TALVOR_INLINE bool next(std::string_view& line) {
        if (!read_piece(this->log, line)) return false;
        this->out.position = log_position(this->log);
        ++this->out.lines;
        return true;
    }
};

// The lines of count_chunk_in_dates: those of the calls that begin in the chunk.
template <class... On>
struct lines_of_calls : chunk_lines<On...> {
    call_filter& calls;
    std::int64_t to;
    // The first chunk begins with the log; the others with the first line of a call.
    bool in_calls;
    std::int64_t before = 0;  // the log position before the line
    TALVOR_INLINE bool next(std::string_view& line) {
        before = log_position(this->log);
        if (read_piece(this->log, line)) return true;
        this->out.calls_end = this->out.position;
        return false;
    }
    // Where the finder saw "CALLER #" and " called at ".
    static constexpr bool filters = true;
    TALVOR_INLINE line_rules::line_fate filter(std::string_view line, const phrase_matches& found) {
        using line_rules::line_fate;
        chunk_count<On...>& out = this->out;
        const bool call_begins = found.has(caller_rule);
        if (call_begins && to != to_end_of_file && before >= to) {  // the next chunk's calls
            out.calls_end = before;
            this->log.ended = reader_end::span_end;
            return line_fate::ends;
        }
        out.position = log_position(this->log);
        if (!in_calls) {
            if (!call_begins) return line_fate::skipped;  // the last call of the chunk before goes on
            in_calls = true;
        }
        ++out.lines;
        return window_step(out.parts, calls, this->stats, line, call_begins, found.called_at).counts
                   ? line_fate::counted
                   : line_fate::skipped;
    }
};

}  // namespace chunk_detail

// Counts the lines of `chunk` of the log open as `fd` into `out`, with blocks of
// `block_size` bytes (a multiple of 64, at least 256).
template <class... On>
[[gnu::noinline]] void count_chunk(chunk_counter<On...>& counter, int fd, const log_chunk& chunk, std::size_t block_size,
                 chunk_count<On...>& out) {
    chunk_detail::begin_chunk(counter, chunk, out);
    log_reader& log = counter.reader;
    open_span(log, fd, chunk.from, chunk.to, block_size);
    chunk_detail::lines_of_chunk<On...> lines{{log, out.stats, out}};
    line_rules::count_lines(lines);
    chunk_detail::end_chunk(counter, out, false);
}

// The same through a date window, by whole calls (date_window.h): the calls that begin
// in the chunk, read on past its end to the next call's first line; the first chunk
// also takes the lines before the first call. Calls and chunks so agree: each chunk is
// counted as its calls are counted one after another, and merging them, each chunk's
// last call settled by the filter of the merge, gives the record of the window.
template <class... On>
[[gnu::noinline]] void count_chunk_in_dates(chunk_counter<On...>& counter, int fd, const log_chunk& chunk,
                                           std::size_t block_size, const date_window& dates,
                                           chunk_count<On...>& out) {
    chunk_detail::begin_chunk(counter, chunk, out);
    log_reader& log = counter.reader;
    open_span(log, fd, chunk.from, to_end_of_file, block_size);  // calls read on past the chunk
    call_filter filter;
    start_call_filter(filter, dates, out.stats);
    out.calls_end = chunk.from;
    chunk_detail::lines_of_calls<On...> lines{{log, out.stats, out}, filter, chunk.to, chunk.from == 0};
    line_rules::count_lines(lines);
    // The last call is left open, with the record as it stood where it began.
    out.open_call = filter.current;
    out.seen = filter.seen;
    const bool call_open = filter.current != call_filter::call::none_yet;
    if (call_open) out.at_open_call = filter.at_start;
    chunk_detail::end_chunk(counter, out, call_open);
}

// What the record does not hold of the lines merged so far.
struct merged_lines {
    std::uint32_t lines = 0;
    std::int64_t position = 0;  // the log position after the last of them
};

// Adds `chunk` to the merged record of every chunk before it, and each of its consumers'
// parts to what they hold of the chunks before (feed.merge); paint_live_screen then
// paints the screen as painting every line would leave it. Through a date window,
// `filter` holds the call left open by the chunks before: the chunk's first line, which
// begins a call, settles it first (the record put back where it does not count, as the
// read loop puts it back); the chunk's own last call is then the open one.
template <class Feed, class... On>
void merge_chunk(Feed& feed, call_stats& total, merged_lines& merged, chunk_count<On...>& chunk,
                 call_filter* filter) {
    if (chunk.lines == 0) return;
    if (filter != nullptr) window_end(feed, *filter, total);  // the open call ends where the chunk's first begins
    const call_stats earlier = total;
    const bool call_open = filter != nullptr && chunk.open_call != call_filter::call::none_yet;
    feed.merge(chunk.parts,
               {total, earlier, merged.lines, chunk.stats, chunk.lines, filter, call_open, chunk.at_open_call});
    if (call_open) filter->current = chunk.open_call;
    if (filter != nullptr) filter->seen.add(chunk.seen);
    merged.lines += chunk.lines;
    merged.position = chunk.position;
}

}  // namespace talvor
