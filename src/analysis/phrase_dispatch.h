// The one place that chooses the pass over a padded line (phrase_finder.h): the AVX2 pass
// where the processor has it (system/processor.h), the NEON pass on 64-bit ARM, the
// portable one otherwise. `Use{}(context, line, matches)` takes the matches; with a
// vector pass it is inlined into the same function as the pass, so that the read loop's
// classifier keeps the matches in registers. For a loop over many lines, the choice is
// made once before the loop (run_line_loop).
#pragma once

#include <string_view>

#include "analysis/phrase_finder.h"
#include "analysis/phrase_pass_wide.h"

namespace talvor::phrase_search {

#if TALVOR_HAVE_AVX2_PATH
inline const bool wide_pass_runs = processor_has_avx2();

template <class Use, class Context>
__attribute__((target("avx2"))) auto use_wide_matches(Context& context, std::string_view line) {
    return Use{}(context, line,
                 find_padded_wide({reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())}));
}
#endif

template <class Use, class Context>
[[gnu::noinline]] auto use_portable_matches(Context& context, std::string_view line) {
    return Use{}(context, line, find_phrases_portable(line));
}

// `line` may be read up to line_padding bytes past its end. On x86-64 both passes are
// calls of their own, so that the choice costs a test and a jump; NEON needs no choice.
template <class Use, class Context>
TALVOR_INLINE auto use_padded_matches(Context& context, std::string_view line) {
#if TALVOR_HAVE_NEON_PATH
    return Use{}(context, line,
                 find_padded_neon({reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())}));
#else
#if TALVOR_HAVE_AVX2_PATH
    if (wide_pass_runs) [[likely]]
        return use_wide_matches<Use>(context, line);
#endif
    return use_portable_matches<Use>(context, line);
#endif
}

// A loop over lines with the pass chosen once: `Loop::wide(lines)` where the AVX2 pass
// runs (a function built for AVX2 with the pass inlined into its loop, so that the
// finder's tables stay in registers from line to line), `Loop::padded(lines)` otherwise.
template <class Loop, class Lines>
TALVOR_INLINE void run_line_loop(Lines& lines) {
#if TALVOR_HAVE_AVX2_PATH
    if (wide_pass_runs) [[likely]] {
        Loop::wide(lines);
        return;
    }
#endif
    Loop::padded(lines);
}

}  // namespace talvor::phrase_search
