#include "display/display_files.h"

#include <string>

namespace talvor {

file_failure open_display_files(display_files& files, std::string_view base) {
    const std::string name(base);
    if (file_failure failed = open_in_set(files.set, files.plain, name + ".BBS")) return failed;
    return open_in_set(files.set, files.ansi, name + ".CLR");
}

file_failure open_extra_file(display_files& files, output_file& file, std::string_view name) {
    return open_in_set(files.set, file, name);
}

file_failure close_display_files(display_files& files) { return replace_file_set(files.set); }

}  // namespace talvor
