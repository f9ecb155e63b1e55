// The text-stream rules of the caller log read plainly, one byte at a time: carriage
// returns dropped, Ctrl-Z ends the text, pieces of at most 95 characters (the newline
// counted as one), each cut at its first NUL. The block reader must agree with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvor::testing {

struct reference_piece {
    std::string text;
    std::int64_t position;  // raw bytes consumed after the piece was read
    bool operator==(const reference_piece&) const = default;
};

inline std::vector<reference_piece> reference_pieces(std::string_view bytes) {
    std::vector<reference_piece> pieces;
    std::size_t at = 0;
    for (bool stopped = false; !stopped;) {
        std::string piece;
        bool newline = false;
        while (at < bytes.size()) {
            const char c = bytes[at];
            if (c == 26) {
                stopped = true;
                break;
            }
            ++at;
            if (c == '\r') continue;
            if (c == '\n') {
                newline = true;
                break;
            }
            piece += c;
            if (piece.size() == 95) break;
        }
        if (piece.empty() && !newline) break;
        pieces.push_back({piece.substr(0, piece.find('\0')), static_cast<std::int64_t>(at)});
    }
    return pieces;
}

}  // namespace talvor::testing
