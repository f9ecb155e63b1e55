// The real file operations the output set stands on, as each system gives them (the
// same test runs on Windows under wine): names taken in a directory found for an
// output, exclusive creation, whole rewrites, a lock that a second open of the same file
// cannot take, a kept earlier file as a second link, a rename over an existing file,
// and removal.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "support/temp_dir.h"
#include "system/file_ops.h"
#include "system/output_place.h"

namespace talvor {
namespace {

using testing::read_file;
using testing::temp_dir;
using testing::write_file;

struct opened_directory {
    output_place place;
    explicit opened_directory(const temp_dir& dir) {
        file_problem problem;
        EXPECT_TRUE(find_output_place(dir / "B.BBS", system_files().user(), false, place, problem)) << problem.why;
    }
    ~opened_directory() {
        if (place.fd >= 0) system_files().close(place.fd);
    }
};

TEST(SystemFiles, MakeWriteLockLinkRenameAndRemove) {
    temp_dir dir;
    opened_directory d(dir);
    file_ops& ops = system_files();
    const int at = d.place.fd;
    ASSERT_GE(at, 0);
    EXPECT_EQ(d.place.leaf, "B.BBS");

    int fd = -1, again = -1;
    ASSERT_EQ(ops.create(at, "new", 0600, fd), 0);
    EXPECT_EQ(ops.create(at, "new", 0600, again), EEXIST);
    ASSERT_EQ(ops.write_all(fd, std::string("a longer first text\r\n\x1a" "after")), 0);
    ASSERT_EQ(ops.write_all(fd, "short\r\n"), 0);  // the whole file becomes the text: no tail left
    std::string text;
    ASSERT_EQ(ops.read_all(fd, text), 0);
    EXPECT_EQ(text, "short\r\n");
    EXPECT_EQ(ops.sync(fd), 0);

    // A second open of the same file cannot take the lock the first holds.
    ASSERT_EQ(ops.lock(fd), 0);
    ASSERT_EQ(ops.open_existing(at, "new", again), 0);
    const int refused = ops.lock(again);
    EXPECT_TRUE(refused == EWOULDBLOCK || refused == EAGAIN) << refused;
    EXPECT_EQ(ops.close(again), 0);
    file_info made;
    ASSERT_EQ(ops.inspect_open(fd, made), 0);
    EXPECT_EQ(made.kind, file_info::type::regular);
    EXPECT_EQ(made.size, 7u);
    EXPECT_EQ(made.owner, ops.user());  // a file this run made is the user's own
    EXPECT_EQ(ops.close(fd), 0);

    // An earlier file kept under a second link, then the new file renamed over it.
    write_file(dir / "B.BBS", "earlier");
    file_info earlier, kept;
    ASSERT_EQ(ops.inspect(at, "B.BBS", earlier), 0);
    ASSERT_EQ(ops.link(at, "B.BBS", "old"), 0);
    ASSERT_EQ(ops.inspect(at, "old", kept), 0);
    EXPECT_TRUE(same_file(earlier, kept));
    EXPECT_EQ(kept.links, 2u);
    ASSERT_EQ(ops.rename(at, "new", "B.BBS"), 0);
    EXPECT_EQ(read_file(dir / "B.BBS"), "short\r\n");
    EXPECT_EQ(read_file(dir / "old"), "earlier");
    file_info placed;
    ASSERT_EQ(ops.inspect(at, "B.BBS", placed), 0);
    EXPECT_TRUE(same_file(placed, made));

    EXPECT_EQ(ops.remove(at, "old"), 0);
    EXPECT_EQ(ops.remove(at, "old"), ENOENT);
    file_info gone, directory;
    ASSERT_EQ(ops.inspect(at, "old", gone), 0);
    EXPECT_EQ(gone.kind, file_info::type::absent);
    std::filesystem::create_directory(dir / "sub");
    ASSERT_EQ(ops.inspect(at, "sub", directory), 0);
    EXPECT_EQ(directory.kind, file_info::type::directory);
}

}  // namespace
}  // namespace talvor
