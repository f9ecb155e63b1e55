#include "driver/output_base.h"

#include <filesystem>
#include <system_error>

#include "record/quoting.h"

namespace talvor {

failure_reason existing_output_base(const std::string& base, const std::vector<std::string>& output_dirs) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (base.empty() || !fs::exists(fs::symlink_status(base, error))) return {};
    const bool directory = fs::is_directory(fs::status(base, error));
    // The same directory under another spelling ("stats/", "./stats"): the same canonical
    // path (equivalent() cannot tell on every system: Windows' files have no inode).
    for (const std::string& output_dir : output_dirs) {
        std::error_code base_error, dir_error;
        if (directory && !output_dir.empty() &&
            fs::canonical(base, base_error) == fs::canonical(output_dir, dir_error) && !base_error && !dir_error)
            return {};
    }
    return {.action = "the output base name " + quoted_name(base) +
                      (directory ? " is an existing directory; give the name of the files in it, without .BBS/.CLR"
                                 : " is an existing file; give the name without .BBS/.CLR") +
                      " (see --help)"};
}

}  // namespace talvor
