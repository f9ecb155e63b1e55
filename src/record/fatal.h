// The run's fatal failures: a message on standard output, then exit status 255.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace talvor {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 255;

// Thrown to end the run at once; the driver turns it into its exit status.
struct fatal_exit {
    int status;
};

// Writes "<prefix>\"<NAME>\"\n" on standard output with the name upper-cased (letters
// a to z only), then ends the run with exit status 255.
[[noreturn]] inline void fail_on_file(console& con, std::string_view prefix, std::string_view name) {
    std::string text(prefix);
    text += '"';
    for (char c : name) text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    text += "\"\n";
    console_stdout(con, text);
    throw fatal_exit{exit_failure};
}

// "Cannot open: \"%s\"\n" and "Cannot write: \"%s\"\n".
[[noreturn]] inline void fail_cannot_open(console& con, std::string_view name) {
    fail_on_file(con, "Cannot open: ", name);
}
[[noreturn]] inline void fail_cannot_write(console& con, std::string_view name) {
    fail_on_file(con, "Cannot write: ", name);
}

}  // namespace talvor
