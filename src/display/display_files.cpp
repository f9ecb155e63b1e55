/*
 * Gathers the display files into one set, so that they are opened together and later replaced
 * together.
 */
#include "display/display_files.h"

#include <string>

namespace talvor {

file_failure open_display_files(display_files& files, std::string_view base, const extra_names& extras) {
    const std::string name(base);
    // A failed add returns at once, so open_file_set is reached only when each add succeeded.
    if (file_failure failed = add_to_set(files.set, files.plain, name + ".BBS")) return failed;
    if (file_failure failed = add_to_set(files.set, files.ansi, name + ".CLR")) return failed;
    // An empty name leaves the file out of the set.
    if (!extras.html.empty())
        if (file_failure failed = add_to_set(files.set, files.html, extras.html, true)) return failed;
    if (!extras.json.empty())
        if (file_failure failed = add_to_set(files.set, files.json, extras.json, true)) return failed;
    return open_file_set(files.set);
}

file_failure close_display_files(display_files& files) { return replace_file_set(files.set); }

}  // namespace talvor
