#include "analysis/phrase_finder.h"

#include <cstring>

#include "analysis/phrase_search.h"

namespace talvor {

namespace {

using namespace phrase_search;

#if TALVOR_HAVE_AVX2_PATH

__attribute__((target("avx2"))) phrase_matches padded_wide(line_bytes line) { return find_padded_wide(line); }

#endif

}  // namespace

phrase_matches find_phrases_padded(std::string_view line) {
    const line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())};
#if TALVOR_HAVE_AVX2_PATH
    if (wide_finder_available()) {
        if (bytes.size < 3) return {};  // no room for an anchor
        return padded_wide(bytes);
    }
#endif
    return find_phrases_portable(line);
}

phrase_matches find_phrases_portable(std::string_view line) {
    phrase_matches m;
    const line_bytes bytes{reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size())};
    if (bytes.size < 3) return m;
    const unsigned char* text = bytes.text;
    for (int at = 0; at + 2 < bytes.size; ++at)
        if ((tables.byte[0][text[at]] & tables.byte[1][text[at + 1]] & tables.byte[2][text[at + 2]]) != 0)
            verify_candidate(bytes, at, m);
    return m;
}

bool wide_finder_available() {
#if TALVOR_HAVE_AVX2_PATH
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

phrase_matches find_phrases(std::string_view line) {
    // A short line is copied where it may be read past its end; a longer one is searched
    // where it stands.
    constexpr std::size_t longest_copied = 128;
    if (line.size() > longest_copied) return find_phrases_portable(line);
    char padded[longest_copied + line_padding];
    std::memcpy(padded, line.data(), line.size());
    std::memset(padded + line.size(), 0, line_padding);
    return find_phrases_padded(std::string_view(padded, line.size()));
}

}  // namespace talvor
