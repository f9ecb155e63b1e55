/*
 * Turns a set's journal into lines of text and back, so that a later run can tell what an earlier
 * one was doing. The text is a header, a token line, a phase line and one line per file, which is
 * known by the digest of its place, not by name. The parser expects the lines in the order the
 * formatter writes them and gives no journal at all once a line doesn't fit, so the two must
 * change together.
 */
#include "output/set_journal.h"

#include <cstdio>

namespace talvor {

namespace {

constexpr std::string_view header = "talvor set journal 2\n";
constexpr std::string_view phase_names[] = {"writing", "placing", "undoing"};

bool token_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The next line of `text` from `at`, without its line feed; false at the end or where a
// line has no line feed.
bool next_line(std::string_view text, std::size_t& at, std::string_view& line) {
    // A last line cut off before its line feed is refused, not taken as a shorter one.
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

bool take_prefix(std::string_view& line, std::string_view prefix) {
    if (line.substr(0, prefix.size()) != prefix) return false;
    line.remove_prefix(prefix.size());
    return true;
}

bool parse_digest(std::string_view text, std::uint64_t& digest) {
    if (text.size() != 16) return false;
    digest = 0;
    for (char c : text) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) return false;
        // Four bits a digit: after a 1, an f gives 1 * 16 + 15 = 31.
        digest = digest << 4 | static_cast<std::uint64_t>(v);
    }
    return true;
}

// A decimal number of at most 19 digits.
bool parse_number(std::string_view text, std::uint64_t& number) {
    // Nineteen nines are below 2^64 (about 1.8e19), so the sum below can't overflow.
    if (text.empty() || text.size() > 19) return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

// FNV-1a: the digest only tells this set's files from others', it guards nothing.
std::uint64_t place_digest(std::string_view place) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : place) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string format_journal(const set_journal& journal) {
    std::string text(header);
    text += "token " + journal.token + "\n";
    // The phase's value is the index of its name, here and in the parser, so phase_names must keep
    // the order of set_phase.
    text += "phase " + std::string(phase_names[static_cast<int>(journal.phase)]) + "\n";
    for (const journal_entry& f : journal.files) {
        // Sixteen hex digits, zeros in front included, and the closing null; the parser counts on
        // that fixed width.
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(f.digest));
        text += "file " + std::string(digest) + (f.existed ? " existed" : " new");
        if (f.made_known) {
            text += ' ';
            text += std::to_string(f.made_device);
            text += ':';
            text += std::to_string(f.made_inode);
        }
        text += "\n";
    }
    return text;
}

std::optional<set_journal> parse_journal(std::string_view text) {
    if (text.substr(0, header.size()) != header) return std::nullopt;
    std::size_t at = header.size();
    std::string_view line;
    set_journal journal;
    if (!next_line(text, at, line) || !take_prefix(line, "token ") || line.size() != 8) return std::nullopt;
    for (char c : line)
        if (!token_char(c)) return std::nullopt;
    journal.token = std::string(line);
    if (!next_line(text, at, line) || !take_prefix(line, "phase ")) return std::nullopt;
    bool known = false;
    for (int k = 0; k < 3; ++k) {
        if (line != phase_names[k]) continue;
        journal.phase = static_cast<set_phase>(k);
        known = true;
    }
    if (!known) return std::nullopt;
    while (at < text.size()) {
        // Sixteen digits and a space make 17, checked before line[16] is read.
        if (!next_line(text, at, line) || !take_prefix(line, "file ") || line.size() < 17 || line[16] != ' ')
            return std::nullopt;
        journal_entry entry;
        if (!parse_digest(line.substr(0, 16), entry.digest)) return std::nullopt;
        std::string_view state = line.substr(17);
        // The device and inode are optional: "existed 2049:131" gives device 2049, inode 131 and
        // the state "existed".
        if (const std::size_t space = state.find(' '); space != std::string_view::npos) {
            const std::string_view made = state.substr(space + 1);
            const std::size_t colon = made.find(':');
            if (colon == std::string_view::npos || !parse_number(made.substr(0, colon), entry.made_device) ||
                !parse_number(made.substr(colon + 1), entry.made_inode))
                return std::nullopt;
            entry.made_known = true;
            state = state.substr(0, space);
        }
        if (state != "existed" && state != "new") return std::nullopt;
        entry.existed = state == "existed";
        journal.files.push_back(entry);
    }
    return journal;
}

// The entry belongs to the journal, so the pointer is good only while its files are unchanged;
// null means that no entry has this digest.
const journal_entry* find_entry(const set_journal& journal, std::uint64_t digest) {
    for (const journal_entry& f : journal.files)
        if (f.digest == digest) return &f;
    return nullptr;
}

}  // namespace talvor
