// The run's fatal failures: a message on standard output, then exit status 255. The
// failure also carries why it happened (what was done, to which file, the system's
// error), which the driver reports on standard error once the terminal is handed back.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "record/quoting.h"

namespace talvor {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 255;

// Why a run failed: "talvor: <action> '<path>': <the system's reason>", the path quoted
// by quoted_name, or "talvor: <action>" when no file is concerned. An action that names
// text from outside quotes it with quoted_name too.
struct failure_reason {
    std::string action = {};   // "cannot open", "cannot write", ...; empty: no failure
    std::string path = {};     // the file as the system was given it (not upper-cased)
    int error = 0;             // errno of the call that failed
    std::string why = {};      // the reason when no call set errno ("not a regular file")
    bool usage = false;        // a bad command line: the usage hint follows
    std::string outcome = {};  // what became of the files, after the reason ("the earlier files are kept")
};

// Thrown to end the run at once; the driver turns it into its exit status and reason.
struct fatal_exit {
    int status = exit_failure;
    failure_reason reason{};
};

// Writes "<prefix>\"<NAME>\"\n" on standard output with the name upper-cased (letters
// a to z only) and every byte a terminal would act on shown as an escape (\033, \a), as
// on standard error, then ends the run with exit status 255 and the reason.
[[noreturn]] inline void fail_on_file(console& con, std::string_view prefix, std::string_view name,
                                      failure_reason reason) {
    std::string text(prefix);
    text += '"';
    for (std::size_t at = 0; at < name.size();) {
        const quoting_detail::name_piece piece = quoting_detail::piece_at(name, at);
        for (std::size_t k = at; k < at + piece.length; ++k) {
            const char c = name[k];
            if (!piece.shown)
                quoting_detail::append_escape(text, static_cast<unsigned char>(c));
            else
                text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        at += piece.length;
    }
    text += "\"\n";
    console_stdout(con, text);
    throw fatal_exit{exit_failure, std::move(reason)};
}

}  // namespace talvor
