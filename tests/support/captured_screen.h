// A pane captured with its colours (capture-pane -p -e), cell by cell.
#pragma once

#include <string>
#include <vector>

namespace talvor::testing {

// One cell of a captured pane: its glyph and the colours tmux reports for it.
struct shown_cell {
    std::string glyph;
    int fg = -1, bg = -1;  // SGR numbers (30-37, 90-97; 40-47), -1 default
    bool blink = false;
};

// capture-pane -p -e: text with SGR sequences, one line per row.
inline std::vector<std::vector<shown_cell>> parse_capture(const std::string& text) {
    std::vector<std::vector<shown_cell>> rows(1);
    shown_cell pen;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = text.find('m', i);
            std::string params = text.substr(i + 2, end - i - 2);
            std::size_t start = 0;
            while (start <= params.size()) {
                std::size_t semi = params.find(';', start);
                if (semi == std::string::npos) semi = params.size();
                const int p = semi > start ? std::stoi(params.substr(start, semi - start)) : 0;
                if (p == 0) pen = shown_cell{};
                else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) pen.fg = p;
                else if (p >= 40 && p <= 47) pen.bg = p;
                else if (p == 39) pen.fg = -1;
                else if (p == 49) pen.bg = -1;
                else if (p == 5) pen.blink = true;
                else if (p == 25) pen.blink = false;
                start = semi + 1;
            }
            i = end + 1;
        } else {
            const std::size_t length = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
            shown_cell cell = pen;
            cell.glyph = text.substr(i, length);
            rows.back().push_back(cell);
            i += length;
        }
    }
    return rows;
}

}  // namespace talvor::testing
