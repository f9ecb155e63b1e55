#include "history/text_digest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace talvor {
namespace {

// Fed in pieces of any sizes, the digest is that of the bytes whole; any byte changed,
// added or cut off changes it.
TEST(TextDigest, PiecesGiveTheWholeAndEveryChangeShows) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::string text(random() % 3000, '\0');
        for (char& c : text) c = static_cast<char>(random());
        const text_digest whole = digest_of(text);
        digest_state s;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = std::min<std::size_t>(text.size() - at, random() % 70);
            digest_add(s, text.data() + at, n);
            at += n;
        }
        EXPECT_EQ(digest_of(s), whole);
        EXPECT_NE(digest_of(text + '\0'), whole);
        if (!text.empty()) {
            EXPECT_NE(digest_of(text.substr(0, text.size() - 1)), whole);
            std::string changed = text;
            changed[random() % changed.size()] ^= static_cast<char>(1 << (random() % 8));
            EXPECT_NE(digest_of(changed), whole);
        }
    }
    EXPECT_EQ(digest_hex(digest_of("")).size(), 32u);
}

}  // namespace
}  // namespace talvor

namespace talvor {
namespace {

// A prefix's digest is made of its blocks' digests: the blocks given are the text's own,
// and a text of other blocks, another length or other bytes after them differs.
TEST(TextDigest, APrefixsDigestIsThatOfItsBlocksAndTheRest) {
    std::string text(static_cast<std::size_t>(digest_block) * 2 + 1000, 'a');
    for (std::size_t k = 0; k < text.size(); k += 97) text[k] = static_cast<char>(k);
    const text_digest blocks[2] = {digest_of(std::string_view(text).substr(0, digest_block)),
                                   digest_of(std::string_view(text).substr(digest_block, digest_block))};
    const text_digest whole = prefix_digest(text);
    EXPECT_EQ(prefix_digest(static_cast<std::int64_t>(text.size()), blocks, 2,
                            std::string_view(text).substr(2 * static_cast<std::size_t>(digest_block))),
              whole);
    std::string changed = text;
    changed[12345] ^= 1;
    EXPECT_NE(prefix_digest(changed), whole);
    EXPECT_NE(prefix_digest(text.substr(0, text.size() - 1)), whole);
    EXPECT_NE(prefix_digest(std::string_view(text).substr(0, digest_block)),
              digest_of(std::string_view(text).substr(0, digest_block)));
}

}  // namespace
}  // namespace talvor
