/*
 * Matches the three standard stream paths exactly; other spellings give -1.
 */
#include "system/output_place.h"

namespace talvor {

int standard_stream_named(std::string_view path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    return -1;
}

}  // namespace talvor
