// The log's system calls as each system gives them (the same test runs on Windows under
// wine): bytes read as they are, a read at an offset that leaves the file's own offset
// where it was, seeks, the size, and the failures a log's name can meet.
#include "system/log_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace talvor {
namespace {

using testing::temp_dir;
using testing::write_file;

std::string read_some(int fd, std::size_t room) {
    std::string text(room, '\0');
    const std::int64_t n = read_log(fd, text.data(), room);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

TEST(LogIo, ReadsInOrderAndAtOffsets) {
    temp_dir dir;
    const std::string bytes = std::string("AB\r\nC\x1a" "D\0E\r\n", 11);
    write_file(dir / "log", bytes);
    const int fd = open_log_file(dir / "log");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(regular_file_size(fd), 11);
    EXPECT_TRUE(is_regular_file_at_start(fd));
    EXPECT_EQ(read_some(fd, 3), "AB\r");
    EXPECT_FALSE(is_regular_file_at_start(fd));
    char at[4];
    ASSERT_EQ(read_log_at(fd, at, 4, 5), 4);
    EXPECT_EQ(std::string(at, 4), std::string("\x1a" "D\0E", 4));
    EXPECT_EQ(log_offset(fd), 3);  // the read at an offset moved nothing
    EXPECT_EQ(read_some(fd, 100), bytes.substr(3));
    EXPECT_EQ(read_some(fd, 100), "");  // the end
    EXPECT_EQ(read_log_at(fd, at, 4, 11), 0);
    ASSERT_TRUE(seek_log_file(fd, 9));
    EXPECT_EQ(read_some(fd, 100), "\r\n");
    close_log_file(fd);
}

// The log in a directory is named with the separator the directory's name uses: on
// Windows "C:\BBS\LOGS" gives "C:\BBS\LOGS\CALLERS.LOG", not "C:\BBS\LOGS/CALLERS.LOG".
TEST(LogIo, ANameInADirectoryHasOneKindOfSeparator) {
    struct example {
        const char* directory;
        const char* posix;
        const char* windows;
    } examples[] = {
        {"/bbs/logs", "/bbs/logs/CALLERS.LOG", "/bbs/logs/CALLERS.LOG"},
        {"C:\\BBS\\LOGS", "C:\\BBS\\LOGS/CALLERS.LOG", "C:\\BBS\\LOGS\\CALLERS.LOG"},
        {"C:/BBS/LOGS", "C:/BBS/LOGS/CALLERS.LOG", "C:/BBS/LOGS/CALLERS.LOG"},
        {"C:\\BBS/LOGS", "C:\\BBS/LOGS/CALLERS.LOG", "C:\\BBS/LOGS/CALLERS.LOG"},
        {"logs", "logs/CALLERS.LOG", "logs/CALLERS.LOG"},
        // A name that ends in its separator keeps it, and the separator is added, as
        // the old program did.
        {"logs/", "logs//CALLERS.LOG", "logs//CALLERS.LOG"},
        {"..\\logs\\", "..\\logs\\/CALLERS.LOG", "..\\logs\\\\CALLERS.LOG"},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(e.directory);
#ifdef _WIN32
        EXPECT_EQ(name_in_directory(e.directory, "CALLERS.LOG"), e.windows);
#else
        EXPECT_EQ(name_in_directory(e.directory, "CALLERS.LOG"), e.posix);
#endif
    }
}

TEST(LogIo, NamesThatAreNoLog) {
    temp_dir dir;
    std::filesystem::create_directory(dir / "sub");
    errno = 0;
    EXPECT_EQ(open_log_file(dir / "sub"), -1);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(open_log_file(dir / "missing"), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(is_file_not_directory(dir / "sub"));
    EXPECT_FALSE(is_file_not_directory(dir / "missing"));

    std::string path;
    EXPECT_EQ(open_log_in_any_case(dir.str(), path), -1);
    EXPECT_EQ(errno, ENOENT);
    write_file(dir / "callers.log", "x\n");
    EXPECT_TRUE(is_file_not_directory(dir / "callers.log"));
    const int fd = open_log_in_any_case(dir.str(), path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(std::filesystem::path(path), dir.path / "callers.log");
    EXPECT_EQ(read_some(fd, 10), "x\n");
    close_log_file(fd);
}

}  // namespace
}  // namespace talvor
