// A log's text as the history reads it: the bytes of a plain log, or the text inflated
// from a gzipped one into a file of its own (deleted once closed), so that a log and its
// .gz copy are the same text. How far it reaches (its last line end) and the digests of
// its beginnings; the facts of a span of it, counted as the scan counts lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/day_facts.h"
#include "history/text_digest.h"

namespace talvor {

struct history_text {
    int fd = -1;
    bool owned = false;  // a file of the inflated text: closed with it
    bool compressed = false;
    std::int64_t length = 0;          // bytes to the last line end
    std::int64_t size = 0;            // bytes in all
    std::vector<text_digest> blocks;  // the digests of its first whole blocks (prefix_digest)
    int threads = 1;                  // that digest blocks at once
};

// The text of the log open on `log_fd` (read at offsets; the descriptor stays the
// caller's). The reason when it cannot be read.
std::string open_history_text(int log_fd, history_text& text);
void close_history_text(history_text& text);

// prefix_digest of the first n bytes of the text, the blocks not digested yet digested
// on the text's threads; false when they cannot be read.
bool digest_of_first(history_text& text, std::int64_t n, text_digest& digest);

// The facts of the text's bytes [from, to), the first at a line start, counted after the
// call `out.open` (what was left open where an earlier run stopped at `from`, or the
// lines before a new text's first call): the calls that end in the span settled into
// `facts`, the one still open at `to` left in `open`. Counted in chunks on up to
// `threads` threads (each chunk at least `least_chunk` bytes), merged in file order: the
// facts are those of one read.
struct span_facts {
    history_facts facts;
    open_call open;
    std::int64_t lines = 0;
};
std::string count_span_facts(const history_text& text, std::int64_t from, std::int64_t to, int threads, span_facts& out,
                             std::int64_t least_chunk = 4 << 20);

}  // namespace talvor
