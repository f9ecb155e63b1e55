// Lines in heap blocks of their own, as the reader hands them out, so that a read past
// a line's end shows: a sanitizer build sees it in an exact copy, and a finder that took
// anything from the padding of a padded copy would find phrases there.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/phrase_finder.h"

namespace talvor::testing {

// A line in a heap block of exactly its size.
struct exact_copy {
    std::unique_ptr<char[]> bytes;
    std::string_view view;
    explicit exact_copy(const std::string& text)
        : bytes(std::make_unique<char[]>(text.size())), view(bytes.get(), text.size()) {
        std::memcpy(bytes.get(), text.data(), text.size());
    }
};

// A line in a heap block of its size and line_padding bytes more, the padding made of
// phrases.
struct padded_copy {
    std::unique_ptr<char[]> bytes;
    std::string_view view;
    explicit padded_copy(const std::string& text)
        : bytes(std::make_unique<char[]>(text.size() + line_padding)), view(bytes.get(), text.size()) {
        std::memcpy(bytes.get(), text.data(), text.size());
        const std::string tail = "Executed Door KCALLER #Downloaded";
        for (std::size_t i = 0; i < line_padding; ++i) bytes[text.size() + i] = tail[i % tail.size()];
    }
};

}  // namespace talvor::testing
