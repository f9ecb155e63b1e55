// The real program run through the shell in a test's directory.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace talvor::testing {

// Runs the shell command `line` in `dir` with the program's path as $T; its exit status,
// -1 when it did not exit.
inline int shell(const temp_dir& dir, const std::string& line) {
    const std::string command = "cd '" + dir.str() + "' && T='" + TALVOR_BINARY + "' && " + line;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct binary_run {
    int status = -1;
    std::string out;  // standard output, also left in stdout.txt
    std::string err;  // standard error, also left in stderr.txt
};

// Runs the program with `arguments` as the shell reads them, in `dir`, with no terminal
// on any stream: standard input empty, standard output and error caught apart in files.
inline binary_run run_binary(const temp_dir& dir, const std::string& arguments) {
    binary_run r;
    r.status = shell(dir, "\"$T\" " + arguments + " </dev/null >stdout.txt 2>stderr.txt");
    r.out = read_file(dir / "stdout.txt");
    r.err = read_file(dir / "stderr.txt");
    return r;
}

}  // namespace talvor::testing
