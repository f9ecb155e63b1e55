// The one place that chooses the pass over a padded line (phrase_finder.h): the AVX2 pass
// where the processor has it, the portable one otherwise. `use` takes the matches; with
// the AVX2 pass it is inlined into the same function as the pass, so that the read loop's
// classifier keeps the matches in registers.
#pragma once

#include <string_view>

#include "analysis/phrase_finder.h"
#include "analysis/phrase_pass_wide.h"

namespace talvor::phrase_search {

#if TALVOR_HAVE_AVX2_PATH
inline const bool wide_pass_runs = wide_finder_available();

template <class Use>
__attribute__((target("avx2"))) auto use_wide_matches(std::string_view line, Use use) {
    return use(find_padded_wide({reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())}));
}
#endif

// `line` may be read up to line_padding bytes past its end.
template <class Use>
TALVOR_INLINE auto use_padded_matches(std::string_view line, Use use) {
#if TALVOR_HAVE_AVX2_PATH
    if (wide_pass_runs) [[likely]]
        return use_wide_matches(line, use);
#endif
    return use(find_phrases_portable(line));
}

}  // namespace talvor::phrase_search
