// A file written whole or not at all: text goes to a temporary file beside the target,
// which replaces the target only once it is complete and flushed.
#pragma once

#include <string>

namespace talvor {

struct output_file {
    std::string name;       // the target, as the user named it
    std::string temp_name;  // the temporary file beside it, while open
    int fd = -1;
    std::string buffer;     // text not yet written
    bool failed = false;    // a write has failed: the file must not replace the target
};

}  // namespace talvor
