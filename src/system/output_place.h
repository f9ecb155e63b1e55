// Where an output the user names goes. A name that is a symbolic link is written where
// the link points, but only a link of the user's own or root's is followed: another
// user's link (planted in a shared directory) is refused. A name that stands for a
// stream (standard output, a descriptor, a pipe, a terminal) is written to as a stream,
// never replaced; a FIFO only when it is the user's own or root's, and only once a
// process reads it (it is waited for a few seconds, never for ever).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "system/file_ops.h"

namespace talvor {

struct output_place {
    bool stream = false;
    int fd = -1;         // the directory the file goes in, or the stream
    std::string leaf;    // the file's name in that directory
    std::string place;   // its full path (the stream's name as given)
};

// False, with the problem, when the name cannot be an output; `user` is the effective
// user whose links are followed. Without `streams`, a name that is not a regular file
// (or none yet) is not an output. The caller owns the descriptor it gets.
//
// Every directory on the way is walked one name at a time: a link there is followed only
// when it is the user's own, root's, or one of the owner of the directory it is in when
// no one else may write that directory; another is refused. Each directory is opened
// without following a link, so that one swapped for a link meanwhile is judged as the
// link it is. `between` (for the tests) is called with each directory's path just
// before it is opened.
bool find_output_place(std::string_view name, uid_t user, bool streams, output_place& out, file_problem& problem,
                       const std::function<void(const std::string&)>& between = {});

// The descriptor that /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N
// or /proc/thread-self/fd/N stand for (on Windows, only the first three: its files have
// no such names); -1 for any other name.
int descriptor_named(std::string_view path);
// The same for /dev/stdin, /dev/stdout and /dev/stderr alone, as every system names them.
int standard_stream_named(std::string_view path);

}  // namespace talvor
