/*
 * Runs the log reader over small temporary logs and compares the pieces it gives, and the position
 * after each, with hand-written tables and with a reference that applies the text rules one byte
 * at a time. Most tests write a file, open the reader on its directory, read until no piece is
 * left and close it. The table test checks the reference as well, and the random and compressed
 * tests then take their expected pieces from it. Other tests cover phrase candidates marked along
 * with the blocks, how the log is found, failures to open or read, and the length on disk.
 */
#include "driver/log_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "analysis/phrase_pass_wide.h"
#include "analysis/phrase_rules.h"
#include "driver/reference_reader.h"
#include "system/processor.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::temp_dir;
using testing::write_file;

using piece_read = testing::reference_piece;

// The marking width is chosen before the log is opened, so all blocks of one run are marked the
// same way. EXPECT is used for the open because ASSERT returns without a value, which a function
// with a result cannot do. Each piece is copied out of its view before the next read, and its
// position is taken at the same moment, since it moves with every piece.
std::vector<piece_read> read_all(const std::string& directory, bool narrow = false) {
    log_reader log;
    log.narrow_marking = narrow;
    EXPECT_TRUE(open_log(log, directory));
    std::vector<piece_read> pieces;
    std::string_view text;
    while (read_piece(log, text)) pieces.push_back({std::string(text), log_position(log)});
    close_log(log);
    return pieces;
}

// The pieces own their text, so they remain valid after the reader is closed and the temporary
// directory goes out of scope.
std::vector<piece_read> read_bytes(std::string_view bytes, bool narrow = false) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", bytes);
    return read_all(dir.str(), narrow);
}

std::vector<piece_read> reference_read(std::string_view bytes) { return testing::reference_pieces(bytes); }

TEST(LogReader, FollowsTheTextStreamRules) {
    const std::string x94(94, 'x'), x95(95, 'x'), x190(190, 'y'), x200(200, 'z');
    // Each expected piece is its text and the count of log bytes consumed once it is read. Dropped
    // bytes still count: in "a\rb\r\r\nc\r" the first piece is "ab" at 6, and "c" ends at 8 with
    // its carriage return. A piece holds at most 95 characters and a newline is not one of them,
    // so 200 characters end at 95, 190 and 201, the last being 10 characters and the newline.
    struct example {
        const char* what;
        std::string bytes;
        std::vector<piece_read> pieces;
    } examples[] = {
        {"empty file", "", {}},
        {"carriage return and line feed", "abc\r\ndef\r\n", {{"abc", 5}, {"def", 10}}},
        {"every carriage return dropped", "a\rb\r\r\nc\r", {{"ab", 6}, {"c", 8}}},
        {"no final newline", "abc\ndef", {{"abc", 4}, {"def", 7}}},
        {"Ctrl-Z ends the text unconsumed", "abc\nde\x1a" "f\n", {{"abc", 4}, {"de", 6}}},
        {"Ctrl-Z right after a line", "abc\n\x1a", {{"abc", 4}}},
        {"text ends at its first NUL", std::string("ab\0cd\nef\n", 9), {{"ab", 6}, {"ef", 9}}},
        {"94 characters and newline: one piece", x94 + "\r\n", {{x94, 96}}},
        {"95 characters: a second, empty piece", x95 + "\r\n", {{x95, 95}, {"", 97}}},
        {"190 characters", x190 + "\n", {{x190.substr(0, 95), 95}, {x190.substr(95), 190}, {"", 191}}},
        {"200 characters", x200 + "\n",
         {{x200.substr(0, 95), 95}, {x200.substr(95, 95), 190}, {x200.substr(190), 201}}},
        {"empty lines", "\n\r\n\n", {{"", 1}, {"", 3}, {"", 4}}},
        {"94 characters, carriage return, newline", x94 + "\r\n" + x94 + "\r\n", {{x94, 96}, {x94, 192}}},
        {"carriage return as the 95th character of a long line", x94 + "\ry\n", {{x94 + "y", 96}, {"", 97}}},
        {"carriage return run before the newline", "ab\r\r\ncd\n", {{"ab", 5}, {"cd", 8}}},
        {"long line with a lone carriage return", x200.substr(0, 150) + "\r" + x200.substr(0, 20) + "\n",
         {{x200.substr(0, 95), 95}, {x200.substr(0, 75), 172}}},
        {"NUL in a long line", x94 + std::string(1, '\0') + x94 + "\n", {{x94, 95}, {x94, 190}}},
    };
    // The reference is held to the same table as the reader, because the random logs below have no
    // other source of expected pieces.
    for (const example& e : examples) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(read_bytes(e.bytes), e.pieces);
        EXPECT_EQ(reference_read(e.bytes), e.pieces);
    }
}

TEST(LogReader, AgreesWithTheByteByByteRulesOverRandomLogs) {
    // Logs of several blocks, so that lines, carriage-return runs and long lines
    // straddle the block boundaries.
    std::mt19937 random(20261222);
    // Repeated characters weight the draw: of the 17, three are carriage returns and four are line
    // feeds. The size used below leaves out the literal's closing NUL.
    const char alphabet[] = "abcXYZ #:-\r\r\r\n\n\n\n";
    for (int round = 0; round < 12; ++round) {
        std::string bytes;
        std::size_t size = 100'000 + random() % 700'000;
        while (bytes.size() < size) {
            // Of a hundred draws, 60 give a whole line of up to 119 letters, some longer than one
            // piece, 35 a single character, 4 a run of up to 399 carriage returns and 1 a NUL,
            // which hides the rest of its line.
            int kind = static_cast<int>(random() % 100);
            if (kind < 60) {
                bytes += std::string(random() % 120, 'a' + static_cast<char>(random() % 26)) + "\r\n";
            } else if (kind < 95) {
                bytes += alphabet[random() % (sizeof alphabet - 1)];
            } else if (kind < 99) {
                bytes += std::string(random() % 400, '\r');
            } else {
                bytes += '\0';
            }
        }
        // Rounds 0, 3, 6 and 9 get a Ctrl-Z in place of a byte near the end. The log has at least
        // 100,000 bytes, so the index is in range.
        if (round % 3 == 0) bytes[bytes.size() - 1000] = 26;
        SCOPED_TRACE(round);
        const std::vector<piece_read> expected = reference_read(bytes);
        EXPECT_EQ(read_bytes(bytes), expected);
        EXPECT_EQ(read_bytes(bytes, true), expected) << "marked 16 bytes at a time";
    }
}

#if TALVOR_HAVE_AVX2_PATH || TALVOR_HAVE_NEON_PATH
#if TALVOR_HAVE_AVX2_PATH
// Compiled for AVX2 whatever the rest of the file is built for, so it may be called only once the
// processor is known to have it.
__attribute__((target("avx2"))) phrase_matches marked_matches(std::string_view piece, const std::uint64_t (&bits)[2]) {
    return phrase_search::find_marked_wide(
        {reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size())}, bits);
}
#else
phrase_matches marked_matches(std::string_view piece, const std::uint64_t (&bits)[2]) {
    return phrase_search::find_marked_neon(
        {reinterpret_cast<const unsigned char*>(piece.data()), static_cast<int>(piece.size())}, bits);
}
#endif

// The anchors' positions marked once a block, beside the line ends, give every piece the
// phrases the finder finds in it alone: pieces across blocks, after the unread bytes
// moved to the block's start, long lines cut into pieces, lines ended by "\r\n", phrases
// at both ends of lines and right after a line feed.
TEST(LogReader, TheAnchorsMarkedWithTheBlockGiveEachPieceItsPhrases) {
#if TALVOR_HAVE_AVX2_PATH
    if (!processor_has_avx2()) GTEST_SKIP() << "no AVX2: the blocks are marked without the anchors";
#endif
    std::mt19937 random(20270103);
    std::string bytes;
    while (bytes.size() < 900'000) {
        std::string line;
        for (int n = static_cast<int>(random() % 6); n > 0; --n) {
            const std::string_view phrase = phrase_rules[random() % phrase_rules.size()].phrase;
            // A phrase cut short may be empty but is never whole, while one with its front cut is
            // never empty and is whole when the cut falls at 0. Both need phrases of at least one
            // character, as the length is the divisor.
            switch (random() % 4) {
            case 0: line += phrase; break;
            case 1: line += phrase.substr(0, random() % phrase.size()); break;  // cut short
            case 2: line += phrase.substr(random() % phrase.size()); break;     // front cut
            default: line += std::string(random() % 9, "xy #:b"[random() % 6]); break;
            }
        }
        if (random() % 30 == 0) line += std::string(60 + random() % 100, 'q');  // past one piece
        bytes += line + (random() % 3 == 0 ? "\r\n" : "\n");
    }
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", bytes);
    log_reader log;
    ASSERT_TRUE(open_log(log, dir.str()));
    std::string_view piece;
    std::size_t pieces = 0, marked = 0, with_phrases = 0;
    while (read_piece(log, piece)) {
        ++pieces;
        // Left unset until piece_candidates succeeds; when it returns false the piece is skipped
        // and the bits are not read.
        std::uint64_t bits[2];
        if (!piece_candidates(log, piece, bits)) continue;
        ++marked;
        const phrase_matches expected = find_phrases_portable(piece);
        with_phrases += expected.any() ? 1 : 0;
        ASSERT_EQ(marked_matches(piece, bits), expected) << "piece [" << piece << "] at " << log_position(log);
    }
    close_log(log);
    // Keeps the test from passing on skipped pieces or on text without phrases: more than nine
    // tenths must have been marked, and more than half of those must hold a phrase.
    EXPECT_GT(marked, pieces * 9 / 10);
    EXPECT_GT(with_phrases, marked / 2);
}
#endif

TEST(LogReader, FindsTheLogInAnyLetterCase) {
    temp_dir dir;
    write_file(dir / "callers.log", "CALLER #1\n");
    auto pieces = read_all(dir.str());
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].text, "CALLER #1");
}

TEST(LogReader, RefusesAMissingLog) {
    temp_dir dir;
    log_reader log;
    // An empty directory and one that does not exist both fail to open, the second with a reader
    // that has already failed once.
    EXPECT_FALSE(open_log(log, dir.str()));
    EXPECT_FALSE(open_log(log, dir / "no-such-directory"));
}

// The reader tells a read that failed from the end of the file (the run then fails).
TEST(LogReader, AReadErrorEndsTheTextAndSaysWhy) {
    log_reader log;
    ASSERT_TRUE(open_log(log, "/proc/self/mem"));  // opens; reading its first page fails
    // A false result alone looks the same as the end of the text; the reason and the error number
    // tell them apart.
    std::string_view text;
    EXPECT_FALSE(read_piece(log, text));
    EXPECT_EQ(log.ended, reader_end::read_error);
    EXPECT_EQ(log.error, EIO);
    close_log(log);
}

TEST(LogReader, ACallersLogThatIsADirectoryIsNotOpened) {
    temp_dir dir;
    std::filesystem::create_directory(dir / "CALLERS.LOG");
    log_reader log;
    EXPECT_FALSE(open_log(log, dir.str()));
    EXPECT_EQ(log.error, EISDIR);
    // The path is filled in even though the open failed.
    EXPECT_EQ(std::filesystem::path(log.path), dir.path / "CALLERS.LOG");  // either separator on Windows
}

TEST(LogReader, LengthIsTheBytesOnDisk) {
    temp_dir dir;
    write_file(dir / "CALLERS.LOG", "abc\r\n\x1a\x1a\x1a");
    log_reader log;
    ASSERT_TRUE(open_log(log, dir.str()));
    // Three letters, the line end's two bytes and three Ctrl-Z make 8, although reading would stop
    // after 5.
    EXPECT_EQ(log_length(log), 8);
    close_log(log);
}

// A compressed log gives the pieces of its text, Ctrl-Z, NUL and stray carriage returns
// read as in any log; its position is in compressed bytes, so the progress ends at the
// file's length.
TEST(LogReader, ACompressedLogGivesItsTextAndCountsItsCompressedBytes) {
    std::mt19937 random(41);
    std::string text;
    for (int k = 0; k < 40000; ++k) {
        text += "CALLER #" + std::to_string(random() % 100000) + (k % 97 == 0 ? "\r\r\n" : "\r\n");
        if (k % 1013 == 0) text += std::string("a\0b\n", 4);
    }
    // The text after the Ctrl-Z must not appear among the pieces.
    const std::string with_end = text + "\x1a after the end\r\n";
    temp_dir dir;
    gzFile gz = gzopen((dir / "CALLERS.LOG").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, with_end.data(), static_cast<unsigned>(with_end.size())), static_cast<int>(with_end.size()));
    // Closing writes out what zlib still holds, so it has to succeed before the file is read.
    ASSERT_EQ(gzclose(gz), Z_OK);
    const std::vector<piece_read> expected = reference_read(with_end);
    std::vector<piece_read> pieces = read_all(dir.str());
    ASSERT_EQ(pieces.size(), expected.size());
    // Only the texts are compared, because the reference counts positions in uncompressed bytes.
    // The sizes were matched first, so the index is valid in both lists.
    for (std::size_t k = 0; k < pieces.size(); ++k) ASSERT_EQ(pieces[k].text, expected[k].text) << k;
    // Neighbouring pieces may share a position, so the order is checked as never falling, not as
    // rising.
    for (std::size_t k = 1; k < pieces.size(); ++k) ASSERT_LE(pieces[k - 1].position, pieces[k].position);
    EXPECT_EQ(pieces.back().position, static_cast<std::int64_t>(std::filesystem::file_size(dir / "CALLERS.LOG")));
}

}  // namespace
}  // namespace talvor
