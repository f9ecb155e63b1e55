// A text file written whole or not at all. The text is kept in memory and goes to a
// temporary file beside the target, created when the file is opened; only a complete,
// flushed temporary is put in the target's place. Until then an earlier file of the same
// name stays exactly as it was.
#pragma once

#include <sys/types.h>

#include <cstdarg>
#include <string>
#include <string_view>

namespace talvor {

struct output_file {
    std::string name;       // the target as the user named it (used in messages)
    std::string place;      // where the file is put: the name, or the file a link names
    std::string temp_name;  // the temporary beside `place`; empty when there is none
    int fd = -1;            // the temporary, open for writing until flushed
    std::string text;       // what has been written, line ends already "\r\n"
    // After a failure, why: errno of the call that failed, or 0 with the reason the
    // file was refused although no call failed.
    int error = 0;
    const char* refused = nullptr;

    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    // A file given up by an error path that did not discard it leaves no temporary behind.
    ~output_file();
};

// Creates the temporary for `name`. False when the file cannot be opened for writing:
// a missing directory, a name that is a directory, an existing file that cannot be
// written, or a directory where the temporary cannot be created. On every failure below,
// `error` (or `refused`) says why.
bool open_output_file(output_file& file, std::string_view name);

// Text-mode writes: every "\n" becomes carriage return and line feed.
void file_write(output_file& file, std::string_view text);
void file_printf(output_file& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Bytes as they are, for files that are not DOS text (a web page, a JSON record).
void file_write_bytes(output_file& file, std::string_view bytes);

// Writes the text to the temporary, flushes it to the disk and closes it. False when a
// write, the flush or the close fails.
bool flush_output_file(output_file& file);

// How a flushed temporary was put in place, and so whether it can be taken back.
enum class placed {
    not_placed,   // the rename failed: nothing changed
    as_new_file,  // there was no earlier file
    exchanged,    // the earlier file now sits under the temporary name
    replaced,     // the earlier file is gone (the file system cannot exchange two names)
};

// Puts the flushed temporary in the target's place. An existing target is exchanged with
// it, so that the earlier file then sits under the temporary name until `settle_placed`
// or `take_back`. `not_placed` when the rename fails.
placed place_output_file(output_file& file);
// Takes a placed file back out: the earlier file returns, or the new one is removed.
void take_back(output_file& file, placed how);
// Forgets the earlier file kept by a successful exchange.
void settle_placed(output_file& file, placed how);

// Closes and removes the temporary, if there is one.
void discard_output_file(output_file& file);

}  // namespace talvor
