// The scan's sink: what every consumer of the lines the scan counts is fed through. The
// scan counts each line into the record (the line rules) and hands it on; the
// consumers (the record's own bookkeeping, the screen's traces, the board's report,
// scan_consumers.h) each take what they need of it, at these events:
//   - a line counted, with what acted on it (line);
//   - a call ended through the date window, kept or dropped (call_ended);
//   - in the one-thread read loop, its beginning and end (read_begin, read_end);
//   - with threads: a chunk counted on its own into a part of each consumer
//     (part::begin, line, call_ended, end, on the thread that counts it, with a state of
//     its own per thread: thread), a chunk's parts merged in file order (merge), and the
//     end of the threads (threads_end).
// The loops and the merge call the sink and name no consumer. The consumers are a
// list known when the program is built: each event is a call of each one's function,
// inlined, and a consumer that is off in a run (may_be_off, on()) is left out of the
// loops built for it, at no cost per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "analysis/count_line.h"
#include "analysis/date_window.h"
#include "console/console.h"
#include "record/call_stats.h"
#include "screen/live_screen.h"
#include "system/processor.h"

namespace talvor {

struct report_part;

// What the scan's consumers fill and paint for the whole log.
struct scan_places {
    console& con;
    live_screen& live;       // started
    call_stats& stats;       // the record of the lines counted so far
    report_part* report;     // the board's report; none: no report is made
};

// A line counted: its text, what acted on it, and the record it was counted into (the
// whole log's, or the chunk's) just after.
struct counted_line {
    const std::string_view& text;  // the loop's own: not copied for each line
    const rules_acted& acted;
    const call_stats& stats;
};

// A call ended through the date window: at a line that begins the next one, or at the
// end of the text or of the scan.
struct call_end {
    bool dropped = false;        // the record was put back where it began: it does not count
    bool rates_changed = false;  // ... and its lines had changed a rate class
    bool was_open = false;       // a call had begun (not only the lines before the first one)
    bool at_line = false;        // a line begins the next call (false: the text or the scan ends)
    bool next_left_out = false;  // ... and that line is not counted: its own date puts the call outside
    const call_stats& stats;     // the record after it
};

// A chunk begins at `from` in the log.
struct chunk_begin {
    std::int64_t from = 0;
};

// A chunk's last line is counted: `stats` is its record (line number set), and through a
// date window `call_open` says whether its last call is left open for the merge.
struct chunk_end {
    const call_stats& stats;
    bool call_open = false;
};

// A chunk merged after those before it, its own record (`stats`, of `lines` lines) into
// `total`, which held `earlier` before it; through a date window `filter` holds the call
// the merge left open, the chunk's last one where `call_open`, which began where the
// chunk's record stood as `at_open_call`. The record's consumer (first in the list)
// adds the chunk's record to `total`: those after it see the total with the chunk.
struct chunk_merge {
    call_stats& total;
    const call_stats& earlier;
    std::uint32_t lines_before = 0;
    const call_stats& stats;
    std::uint32_t lines = 0;
    call_filter* filter = nullptr;
    bool call_open = false;
    const call_stats& at_open_call;
};

// What a consumer does at the events it does not take: nothing. Consumers derive from
// it and define what they use.
struct scan_consumer {
    static constexpr bool may_be_off = false;  // off in some runs, as on() says
    // Reads what only acted tells past the record: a transfer line's sample, where
    // " called at " stands (count_line.h).
    static constexpr bool reads_places = false;
    bool on() const { return true; }

    void read_begin(std::int64_t /*position*/, const call_filter* /*filter*/) {}
    void line(const counted_line&) {}
    void call_ended(const call_end&) {}
    void read_end() {}

    void threads_begin(std::size_t /*threads*/) {}
    template <class Part>
    void merge(Part&, const chunk_merge&) {}
    void threads_end() {}

    // A counting thread's own: made from the consumer and the thread's number.
    struct thread {
        template <class Worker>
        explicit thread(const Worker&) {}
        void between_chunks() {}
    };
    // What a chunk gave, counted on a thread.
    struct part {
        template <class Thread>
        void begin(Thread&, const chunk_begin&) {}
        void line(const counted_line&) {}
        void call_ended(const call_end&) {}
        template <class Thread>
        void end(Thread&, const chunk_end&) {}
    };
};

// A counting thread's view of consumer C: it and the thread's number.
template <class C>
struct worker_of {
    C& consumer;
    std::size_t thread = 0;
};

template <class... C>
struct consumer_list {};

// The consumers' objects for the whole log.
template <class... C>
struct scan_sink {
    scan_places places;
    std::tuple<C...> consumers;
    explicit scan_sink(const scan_places& p) : places(p), consumers(place_of<C>(p)...) {}
    template <class X>
    X& get() {
        return std::get<X>(consumers);
    }

private:
    template <class>
    static const scan_places& place_of(const scan_places& p) {
        return p;
    }
};

// The consumers On of `sink` (those that are on), fed each event in their order.
template <class Sink, class... On>
struct sink_feed {
    Sink& sink;
    static constexpr bool reads_places = (On::reads_places || ...);

    TALVOR_INLINE void line(const counted_line& l) { (sink.template get<On>().line(l), ...); }
    TALVOR_INLINE void call_ended(const call_end& e) { (sink.template get<On>().call_ended(e), ...); }
    void read_begin(std::int64_t position, const call_filter* filter) {
        (sink.template get<On>().read_begin(position, filter), ...);
    }
    void read_end() { (sink.template get<On>().read_end(), ...); }
    void threads_begin(std::size_t threads) { (sink.template get<On>().threads_begin(threads), ...); }
    template <class Parts>
    void merge(Parts& parts, const chunk_merge& m) {
        merge_each(parts, m, std::index_sequence_for<On...>{});
    }
    void threads_end() { (sink.template get<On>().threads_end(), ...); }

private:
    // By place in the list: consumers may share a part's type (scan_consumer's own).
    template <class Parts, std::size_t... k>
    void merge_each(Parts& parts, const chunk_merge& m, std::index_sequence<k...>) {
        (sink.template get<On>().merge(std::get<k>(parts.of), m), ...);
    }
};

// A counting thread's states of the consumers On.
template <class... On>
struct thread_states {
    std::tuple<typename On::thread...> of;
    template <class Sink>
    thread_states(Sink& sink, std::size_t t) : of(worker_of<On>{sink.template get<On>(), t}...) {}
    void between_chunks() {
        std::apply([](auto&... s) { (s.between_chunks(), ...); }, of);
    }
};

// A chunk's parts of the consumers On.
template <class... On>
struct chunk_parts {
    static constexpr bool reads_places = (On::reads_places || ...);
    std::tuple<typename On::part...> of;

    void begin(thread_states<On...>& threads, const chunk_begin& b) {
        begin_each(threads, b, std::index_sequence_for<On...>{});
    }
    TALVOR_INLINE void line(const counted_line& l) { line_each(l, std::index_sequence_for<On...>{}); }
    TALVOR_INLINE void call_ended(const call_end& e) { call_ended_each(e, std::index_sequence_for<On...>{}); }
    void end(thread_states<On...>& threads, const chunk_end& e) {
        end_each(threads, e, std::index_sequence_for<On...>{});
    }

private:
    // Inlined whole, as the loop's own body: no call per line.
    template <std::size_t... k>
    TALVOR_INLINE void line_each(const counted_line& l, std::index_sequence<k...>) {
        (std::get<k>(of).line(l), ...);
    }
    template <std::size_t... k>
    TALVOR_INLINE void call_ended_each(const call_end& e, std::index_sequence<k...>) {
        (std::get<k>(of).call_ended(e), ...);
    }
    // By place in the list: consumers may share a part's or a thread's type.
    template <std::size_t... k>
    void begin_each(thread_states<On...>& threads, const chunk_begin& b, std::index_sequence<k...>) {
        (std::get<k>(of).begin(std::get<k>(threads.of), b), ...);
    }
    template <std::size_t... k>
    void end_each(thread_states<On...>& threads, const chunk_end& e, std::index_sequence<k...>) {
        (std::get<k>(of).end(std::get<k>(threads.of), e), ...);
    }
};

namespace sink_detail {

template <class Sink, class F, class... Kept>
void with_on(Sink&, F& f, consumer_list<Kept...>, consumer_list<>) {
    f(consumer_list<Kept...>{});
}

template <class Sink, class F, class... Kept, class First, class... Rest>
void with_on(Sink& sink, F& f, consumer_list<Kept...>, consumer_list<First, Rest...>) {
    if constexpr (First::may_be_off)
        if (!sink.template get<First>().on()) return with_on(sink, f, consumer_list<Kept...>{}, consumer_list<Rest...>{});
    with_on(sink, f, consumer_list<Kept..., First>{}, consumer_list<Rest...>{});
}

}  // namespace sink_detail

// Calls f(consumer_list<On...>{}) with the consumers of `sink` that are on in this run,
// in their order: the loops are built once for each set of consumers a run may have.
template <class... C, class F>
void with_consumers_on(scan_sink<C...>& sink, F&& f) {
    sink_detail::with_on(sink, f, consumer_list<>{}, consumer_list<C...>{});
}

// The date window's step at a line (`begins`: it begins a call, which ends the call
// before it: `feed` is told). The one place the scan tells its consumers of a call.
// `called_at`: where the line's first " called at " stands (-1: nowhere).
template <class Feed>
TALVOR_INLINE filter_step window_step(Feed& feed, call_filter& filter, call_stats& stats, std::string_view line,
                                      bool begins, int called_at) {
    const bool was_open = filter.current != call_filter::call::none_yet;
    const filter_step step = filter_line(filter, stats, line, begins, called_at);
    if (begins) feed.call_ended({step.put_back, step.rates_changed, was_open, true, !step.counts, stats});
    return step;
}

// The end of the text or of the scan ends the window's last call: `feed` is told.
template <class Feed>
filter_step window_end(Feed& feed, call_filter& filter, call_stats& stats) {
    const bool was_open = filter.current != call_filter::call::none_yet;
    const filter_step step = finish_call_filter(filter, stats);
    feed.call_ended({step.put_back, step.rates_changed, was_open, false, false, stats});
    return step;
}

}  // namespace talvor
