#include "output/display_files.h"

#include <string>

#include "display/report_csv.h"

namespace talvor {

file_failure open_display_files(display_files& files, std::string_view base, const extra_names& extras) {
    const std::string name(base);
    if (file_failure failed = add_to_set(files.set, files.plain, name + ".BBS")) return failed;
    if (file_failure failed = add_to_set(files.set, files.ansi, name + ".CLR")) return failed;
    if (!extras.html.empty())
        if (file_failure failed = add_to_set(files.set, files.html, extras.html, true)) return failed;
    if (!extras.json.empty())
        if (file_failure failed = add_to_set(files.set, files.json, extras.json, true)) return failed;
    if (!extras.report.empty())
        if (file_failure failed = add_to_set(files.set, files.report, extras.report, true)) return failed;
    if (!extras.csv_dir.empty()) {
        std::string dir(extras.csv_dir);
        if (dir.back() != '/') dir += '/';
        for (std::size_t k = 0; k < files.csv.size(); ++k)
            if (file_failure failed = add_to_set(files.set, files.csv[k], dir + csv_leaves[k])) return failed;
    }
    return open_file_set(files.set);
}

file_failure close_display_files(display_files& files) { return replace_file_set(files.set); }

}  // namespace talvor
