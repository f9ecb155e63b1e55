#include "analysis/phrase_finder.h"

#include <cstring>

#include "analysis/phrase_dispatch.h"

namespace talvor {

namespace {

struct the_matches {
    phrase_matches operator()(int, std::string_view, const phrase_matches& found) const { return found; }
};

}  // namespace

phrase_matches find_phrases_padded(std::string_view line) {
    int no_context = 0;
    return phrase_search::use_padded_matches<the_matches>(no_context, line);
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
