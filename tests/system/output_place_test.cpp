// Where an output name goes: links of the user's own or root's followed to the end of
// their chain, another user's refused; names of descriptors and other streams told from
// files; the full path that names the file in a set's record.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.h"
#include "system/output_place.h"

namespace talvor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr uid_t other_user = 65534;

std::string real(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? buffer : "";
}

struct found {
    bool ok = false;
    output_place place;
    file_problem problem;
    ~found() {
        if (place.fd >= 0) ::close(place.fd);
    }
};

void find(const std::string& name, bool streams, found& f, uid_t user = ::geteuid()) {
    f.ok = find_output_place(name, user, streams, f.place, f.problem);
}

TEST(OutputPlace, DescriptorNames) {
    const struct {
        const char* name;
        int fd;
    } cases[] = {
        {"/dev/stdout", 1}, {"/dev/stderr", 2},  {"/dev/fd/7", 7},        {"/proc/self/fd/12", 12},
        {"/dev/fd/", -1},   {"/dev/fd/1x", -1},  {"/dev/stdout.json", -1}, {"dev/stdout", -1},
        {"/proc/1/fd/1", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(descriptor_named(c.name), c.fd) << c.name;
}

TEST(OutputPlace, AChainOfTheUsersOwnLinksIsFollowedToItsEnd) {
    temp_dir dir;
    fs::create_directories(dir / "boards/text");
    fs::create_symlink("text/STATS.BBS", dir / "boards/hop.BBS");  // relative to the link's directory
    fs::create_symlink(dir / "boards/hop.BBS", dir / "B.BBS");
    found f;
    find(dir / "B.BBS", false, f);
    ASSERT_TRUE(f.ok) << f.problem.why;
    EXPECT_FALSE(f.place.stream);
    EXPECT_EQ(f.place.leaf, "STATS.BBS");  // not there yet: made where the chain ends
    EXPECT_EQ(f.place.place, real(dir / "boards/text") + "/STATS.BBS");
    struct stat by_fd, by_name;
    ASSERT_EQ(::fstat(f.place.fd, &by_fd), 0);
    ASSERT_EQ(::stat((dir / "boards/text").c_str(), &by_name), 0);
    EXPECT_EQ(by_fd.st_ino, by_name.st_ino);
}

TEST(OutputPlace, AnotherUsersLinkIsNotFollowed) {
    temp_dir dir;
    write_file(dir / "secret", "root's");
    fs::create_symlink(dir / "secret", dir / "B.BBS");
    // As root, the link is given away; otherwise the run is looked at as another user's.
    uid_t user = ::geteuid();
    if (user == 0)
        ASSERT_EQ(::lchown((dir / "B.BBS").c_str(), other_user, other_user), 0);
    else
        user += 1;
    found f;
    find(dir / "B.BBS", false, f, user);
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.place.fd, -1);
    EXPECT_EQ(f.problem.path, dir / "B.BBS");
    EXPECT_NE(f.problem.why.find("a link that belongs to another user (uid"), std::string::npos) << f.problem.why;
    EXPECT_EQ(read_file(dir / "secret"), "root's");
}

TEST(OutputPlace, StreamsAreToldFromFiles) {
    temp_dir dir;
    fs::create_symlink("/dev/null", dir / "null.json");
    const struct {
        std::string name;
        bool streams;
        bool stream;  // what it is found to be
    } cases[] = {
        {"/dev/stdout", true, true},
        {"/dev/null", true, true},
        {dir / "null.json", true, true},  // root's device behind the user's link
        {"/dev/null", false, false},  // a display file is never a stream
        {dir / "page.html", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        found f;
        find(c.name, c.streams, f);
        ASSERT_TRUE(f.ok) << f.problem.why;
        EXPECT_EQ(f.place.stream, c.stream);
        if (c.stream) {
            EXPECT_GE(::fcntl(f.place.fd, F_GETFD), 0);
        }
    }
}

TEST(OutputPlace, NamesThatCannotBeAFile) {
    temp_dir dir;
    fs::create_symlink(dir / "loop", dir / "loop");
    const struct {
        std::string name;
        int error;
    } cases[] = {
        {dir / "loop", ELOOP},
        {dir / "no/such/B.BBS", ENOENT},
        {dir.str() + "/", EISDIR},
        {dir / "..", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        found f;
        find(c.name, false, f);
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.problem.error, c.error);
    }
}

}  // namespace
}  // namespace talvor
