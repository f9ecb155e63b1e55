// The log read chunk by chunk, each chunk by a reader of its own, against the text-stream
// rules read one byte at a time over the whole log: the same pieces at the same
// positions, for chunks of every size down to one byte.
#include "driver/log_chunks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "driver/log_reader.h"
#include "driver/reference_reader.h"
#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::reference_piece;
using testing::temp_dir;
using testing::write_file;

struct open_file {
    temp_dir dir;
    int fd = -1;
    explicit open_file(std::string_view bytes) {
        write_file(dir / "CALLERS.LOG", bytes);
        fd = ::open((dir / "CALLERS.LOG").c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~open_file() { ::close(fd); }
};

// The pieces of every chunk in order, up to the chunk whose reader ends the text; with
// the reasons each reader stopped.
struct chunked_read {
    std::vector<reference_piece> pieces;
    std::vector<reader_end> ends;
};

chunked_read read_in_chunks(int fd, const std::vector<log_chunk>& chunks, std::size_t capacity) {
    chunked_read result;
    log_reader log;  // one reader for every chunk, as a worker uses it
    for (const log_chunk& chunk : chunks) {
        open_span(log, fd, chunk.from, chunk.to, capacity);
        std::string_view text;
        while (read_piece(log, text)) result.pieces.push_back({std::string(text), log_position(log)});
        result.ends.push_back(log.ended);
        if (log.ended != reader_end::span_end) {
            if (log.ended != reader_end::end_of_file || chunk.to != to_end_of_file) break;
        } else {
            EXPECT_EQ(log_position(log), chunk.to) << "a chunk is read to its end";
        }
    }
    close_log(log);
    return result;
}

// Logs that put every kind of boundary near every offset: CR LF pairs, CR runs, lines of
// 94 to 96 characters, long lines, empty lines, NULs and, in some, a Ctrl-Z.
std::string adversarial_log(std::mt19937& random, std::size_t size, bool ctrl_z) {
    std::string bytes;
    while (bytes.size() < size) {
        switch (random() % 8) {
        case 0: bytes += std::string(94 + random() % 3, 'x') + (random() % 2 ? "\r\n" : "\n"); break;
        case 1: bytes += std::string(random() % 300, 'y') + "\n"; break;
        case 2: bytes += std::string(1 + random() % 4, '\r'); break;
        case 3: bytes += "\n"; break;
        case 4: bytes += std::string("ab\0c", 4); break;
        default: bytes += "CALLER #" + std::to_string(random() % 1000) + "\r\n"; break;
        }
    }
    if (ctrl_z) bytes[random() % bytes.size()] = 26;
    return bytes;
}

TEST(LogChunks, ChunksBeginAfterLineFeedsAndCoverTheLog) {
    const std::string bytes = "ab\ncdef\n\ng\nhij";
    open_file file(bytes);
    EXPECT_EQ(split_log(file.fd, 14, 1),
              (std::vector<log_chunk>{{0, 3}, {3, 8}, {8, 9}, {9, 11}, {11, to_end_of_file}}));
    EXPECT_EQ(split_log(file.fd, 14, 3), (std::vector<log_chunk>{{0, 3}, {3, 8}, {8, 11}, {11, to_end_of_file}}));
    EXPECT_EQ(split_log(file.fd, 14, 4), (std::vector<log_chunk>{{0, 8}, {8, to_end_of_file}}));
    EXPECT_EQ(split_log(file.fd, 14, 100), (std::vector<log_chunk>{{0, to_end_of_file}}));
    EXPECT_EQ(split_log(file.fd, 0, 1), (std::vector<log_chunk>{{0, to_end_of_file}}));
    // The chunks that begin where at most 6 bytes are left are at least 1 byte long.
    EXPECT_EQ(split_log(file.fd, 14, 4, 0, 1, 6),
              (std::vector<log_chunk>{{0, 8}, {8, 9}, {9, 11}, {11, to_end_of_file}}));
    // A log with no line feed is one chunk however small they are asked to be.
    open_file one_line(std::string(1000, 'z'));
    EXPECT_EQ(split_log(one_line.fd, 1000, 3), (std::vector<log_chunk>{{0, to_end_of_file}}));
}

TEST(LogChunks, ReadChunkByChunkTheyGiveThePiecesOfTheWholeLog) {
    std::mt19937 random(20261223);
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = adversarial_log(random, 200 + random() % 6000, round % 3 == 0);
        open_file file(bytes);
        const std::vector<reference_piece> expected = testing::reference_pieces(bytes);
        for (std::int64_t chunk_size : {1, 2, 3, 5, 8, 13, 96, 97, 200, 1000, 100000}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", chunks of " + std::to_string(chunk_size));
            const auto chunks = split_log(file.fd, static_cast<std::int64_t>(bytes.size()), chunk_size);
            for (std::size_t k = 1; k < chunks.size(); ++k) {
                ASSERT_EQ(chunks[k].from, chunks[k - 1].to);
                ASSERT_EQ(bytes[static_cast<std::size_t>(chunks[k].from) - 1], '\n');
            }
            // Small blocks, so that pieces straddle block ends inside chunks too.
            EXPECT_EQ(read_in_chunks(file.fd, chunks, 256).pieces, expected);
            EXPECT_EQ(read_in_chunks(file.fd, chunks, 64 * 1024).pieces, expected);
        }
    }
}

TEST(LogChunks, TheReaderTellsWhyItStopped) {
    const std::string bytes = "one\ntwo\n\x1athree\n";
    open_file file(bytes);
    const auto chunks = split_log(file.fd, static_cast<std::int64_t>(bytes.size()), 2);
    ASSERT_EQ(chunks, (std::vector<log_chunk>{{0, 4}, {4, 8}, {8, to_end_of_file}}));
    const chunked_read read = read_in_chunks(file.fd, chunks, 256);
    EXPECT_EQ(read.ends, (std::vector<reader_end>{reader_end::span_end, reader_end::span_end, reader_end::ctrl_z}));

    // The last chunk reads on past the length the chunks were made for.
    open_file grown("a\nb\nc\nd\n");
    const auto early = split_log(grown.fd, 4, 1);
    ASSERT_EQ(early, (std::vector<log_chunk>{{0, 2}, {2, to_end_of_file}}));
    const chunked_read all = read_in_chunks(grown.fd, early, 256);
    EXPECT_EQ(all.pieces, testing::reference_pieces("a\nb\nc\nd\n"));
    EXPECT_EQ(all.ends.back(), reader_end::end_of_file);

    // A chunk whose file has become shorter ends at the end of the file.
    const chunked_read cut = read_in_chunks(grown.fd, {{0, 2}, {2, 100}, {100, to_end_of_file}}, 256);
    EXPECT_EQ(cut.ends, (std::vector<reader_end>{reader_end::span_end, reader_end::end_of_file}));
}

TEST(LogChunks, AReadErrorEndsTheChunk) {
    temp_dir dir;
    const int fd = ::open(dir.str().c_str(), O_RDONLY | O_DIRECTORY);  // every read fails
    ASSERT_GE(fd, 0);
    EXPECT_EQ(split_log(fd, 1000, 10), (std::vector<log_chunk>{{0, to_end_of_file}}));
    log_reader log;
    open_span(log, fd, 0, to_end_of_file, 256);
    std::string_view text;
    EXPECT_FALSE(read_piece(log, text));
    EXPECT_EQ(log.ended, reader_end::read_error);
    close_log(log);
    ::close(fd);
}

}  // namespace
}  // namespace talvor
