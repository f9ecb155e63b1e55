#include "output/display_files.h"

#include <string>

#include "system/log_io.h"

namespace talvor {

file_failure open_display_files(display_files& files, std::string_view base, const std::vector<extra_output>& extras) {
    const std::string name(base);
    if (file_failure failed = add_to_set(files.set, files.plain, name + ".BBS")) return failed;
    if (file_failure failed = add_to_set(files.set, files.ansi, name + ".CLR")) return failed;
    for (const extra_output& extra : extras) {
        if (extra.leaves.empty()) {
            if (file_failure failed = add_to_set(files.set, files.extra.emplace_back(), extra.name, true)) return failed;
            continue;
        }
        // A leaf joins the directory with the separator its name uses (on Windows a backslash
        // where it has one), so that a message's path has one kind, and only one of them.
        const std::string dir(extra.name);
        for (const char* leaf : extra.leaves)
            if (file_failure failed = add_to_set(files.set, files.extra.emplace_back(),
                                                 ends_in_separator(dir) ? dir + leaf : name_in_directory(dir, leaf)))
                return failed;
    }
    return open_file_set(files.set);
}

file_failure close_display_files(display_files& files) { return replace_file_set(files.set); }

}  // namespace talvor
