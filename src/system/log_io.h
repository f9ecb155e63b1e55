// The system calls the log is read with, one implementation for each kind of system
// (posix_log_io.cpp, windows_log_io.cpp), chosen when the program is built. A log is a
// number (`fd`) as these functions give it; each returns what the POSIX call of the same
// job does: a count of bytes, 0 at the end, or -1 with errno saying why. Interrupted
// calls are made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talvor {

// `name` in `directory`, as messages show it and the system is given it: joined by the
// separator the directory's name already uses (on Windows a backslash or a slash,
// whichever comes last in it; a slash where it has none), so that a path has one kind.
std::string name_in_directory(const std::string& directory, const std::string& name);
// Whether `path` ends in a separator of this system's (a slash; on Windows a backslash too):
// a file in it is then named by adding the name alone.
bool ends_in_separator(const std::string& path);
// The file at `path`, for reading (never a directory: EISDIR). A FIFO is opened without
// waiting for a writer; its first read waits (see wait_for_data).
int open_log_file(const std::string& path);
// The one file named CALLERS.LOG in any case in `directory` that opens, the first of them
// in name order; `path` becomes its name (or that of one that failed). ENOENT for none.
int open_log_in_any_case(const std::string& directory, std::string& path);
// Standard input as a log of its own (closing it leaves standard input open); -1 with
// errno, or -2 when standard input is a terminal (it is the keyboard then).
int open_standard_input_log();
// Whether `path` names something that exists and is not a directory.
bool is_file_not_directory(const std::string& path);
void close_log_file(int fd);
// A character device (/dev/zero, a terminal, NUL): a log that never ends, or the keyboard.
bool is_character_device(int fd);

// A FIFO opened without waiting whose first read must wait; wait_for_data waits for a
// writer's data or its going, and makes further reads wait as usual.
bool is_waiting_fifo(int fd);
void wait_for_data(int fd);

std::int64_t read_log(int fd, char* to, std::size_t room);
// At `at`, the file's own offset left where it is.
std::int64_t read_log_at(int fd, char* to, std::size_t room, std::int64_t at);
// The file's offset, or -1 where it has none (a pipe).
std::int64_t log_offset(int fd);
bool seek_log_file(int fd, std::int64_t offset);
// The size of a regular file; 0 for anything else.
std::int64_t regular_file_size(int fd);
// A regular file whose offset is at its start (standard input may have been read before).
bool is_regular_file_at_start(int fd);

// Where a temporary copy of a log goes ($TMPDIR, or the system's own place), and an
// unnamed file of this user's only there, gone when it is closed; -1 with errno.
std::string temporary_directory();
int temporary_file(const std::string& where);
// All of `bytes` written to a temporary file; false with errno.
bool write_log_copy(int fd, const char* bytes, std::size_t size);

}  // namespace talvor
