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

// A directory on the way that is a link: followed when it is the user's own, root's or
// the sole writer's of the directory it is in; another user's is refused before
// anything is opened where it points. The tests that give links away run only as root.
TEST(OutputPlace, LinksOnTheWayAreFollowedOnlyWhenTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: gives links to other users";
    struct walk_case {
        const char* what;
        uid_t link_owner, dir_owner;
        mode_t dir_mode;
        uid_t runner;
        bool followed;
    };
    const walk_case cases[] = {
        {"the user's own link", other_user, 0, 01777, other_user, true},
        {"root's link, another user running", 0, 0, 01777, other_user, true},
        {"the link of the directory's sole writer", other_user, other_user, 0755, 0, true},
        {"another user's link in a sticky directory", other_user, 0, 01777, 0, false},
        {"another user's link in a directory all may write", other_user, 0, 0777, 0, false},
        {"the directory owner's link where its group may write too", other_user, other_user, 0775, 0, false},
    };
    for (const walk_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        fs::create_directories(dir / "shared");
        fs::create_directories(dir / "target");
        ASSERT_EQ(::chown((dir / "shared").c_str(), c.dir_owner, c.dir_owner), 0);
        ASSERT_EQ(::chmod((dir / "shared").c_str(), c.dir_mode), 0);
        fs::create_symlink(dir / "target", dir / "shared/csv");
        ASSERT_EQ(::lchown((dir / "shared/csv").c_str(), c.link_owner, c.link_owner), 0);
        found f;
        find(dir / "shared/csv/callers.csv", false, f, c.runner);
        EXPECT_EQ(f.ok, c.followed) << f.problem.why;
        if (c.followed) {
            EXPECT_EQ(f.place.place, real(dir / "target") + "/callers.csv");
        } else {
            EXPECT_EQ(f.place.fd, -1);
            EXPECT_EQ(f.problem.path, dir / "shared/csv");
            EXPECT_EQ(f.problem.why, "a directory on the way that is a link of another user's (uid " +
                                         std::to_string(other_user) +
                                         "); only links of the user's own, root's or the directory's sole "
                                         "writer's are followed");
        }
    }
}

// ".." on the way is the parent of the directory walked to, links resolved, as the system
// has it; the full place names the file there.
TEST(OutputPlace, DotDotOnTheWayIsTheWalkedDirectorysParent) {
    temp_dir dir;
    fs::create_directories(dir / "a/b");
    fs::create_directories(dir / "far/deep");
    fs::create_symlink(dir / "far/deep", dir / "a/b/hop");  // the user's own
    const struct {
        std::string name, place;
    } cases[] = {
        {dir / "a/b/../B.BBS", real(dir / "a") + "/B.BBS"},
        {dir / "a/./b/../../a/B.BBS", real(dir / "a") + "/B.BBS"},
        {dir / "a/b/hop/../B.BBS", real(dir / "far") + "/B.BBS"},  // the link's parent, not a/b
        {"/../../" + (dir / "a/B.BBS"), real(dir / "a") + "/B.BBS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        found f;
        find(c.name, false, f);
        ASSERT_TRUE(f.ok) << f.problem.why;
        EXPECT_EQ(f.place.place, c.place);
        EXPECT_EQ(f.place.leaf, "B.BBS");
    }
}

// A directory on the way swapped for another user's link just before it is opened is
// judged as the link it now is, and refused: nothing is opened where the link points.
TEST(OutputPlace, ADirectorySwappedForALinkBeforeItsOpeningIsJudgedAsTheLink) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: gives a link to another user";
    temp_dir dir;
    fs::create_directories(dir / "shared/web");
    fs::create_directories(dir / "root-only");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    int swapped = 0;
    const auto swap = [&](const std::string& path) {
        if (path != dir / "shared/web") return;
        ++swapped;
        fs::remove(dir / "shared/web");
        fs::create_symlink(dir / "root-only", dir / "shared/web");
        ASSERT_EQ(::lchown((dir / "shared/web").c_str(), other_user, other_user), 0);
    };
    output_place place;
    file_problem problem;
    EXPECT_FALSE(find_output_place(dir / "shared/web/r.html", 0, true, place, problem, swap));
    EXPECT_EQ(swapped, 1) << "the directory was never swapped";
    EXPECT_EQ(place.fd, -1);
    EXPECT_EQ(problem.path, dir / "shared/web");
    EXPECT_NE(problem.why.find("a link of another user's (uid " + std::to_string(other_user) + ")"),
              std::string::npos)
        << problem.why;
}

}  // namespace
}  // namespace talvor
