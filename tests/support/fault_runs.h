// What the end-to-end fault tests share: a log of plain calls and whether the tool that
// injects system-call failures is at hand.
#pragma once

#include <cstdlib>
#include <string>

namespace talvor::testing {

// `count` calls of three lines each: a caller, the call time and a 2400-baud connect on node 1.
inline std::string plain_calls(int count) {
    std::string log;
    for (int k = 0; k < count; ++k)
        log += "CALLER #" + std::to_string(k + 1) + "\r\nJohn Doe called at 18:02:11 on 11-02-93\r\n" +
               "at 2400 baud using Node 1\r\n";
    return log;
}

inline bool strace_installed() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

}  // namespace talvor::testing
