// The output base name is the files' name without .BBS and .CLR: one that names an
// existing file or directory itself is a slip (a shell glob that put a rotated log
// there, a directory given without the files' name), refused before anything is read.
#pragma once

#include <string>
#include <vector>

#include "driver/fatal.h"

namespace talvor {

// "the output base name 'CALLERS.LOG.1.gz' is an existing file; give the name without
// .BBS/.CLR (see --help)", or an empty action when nothing has that name. A link is
// taken for what it names, a dangling one for a file. The directory of an output that
// makes one (--csv) may share the base's name (`--csv stats ... stats`: stats.BBS beside
// stats/days.csv).
failure_reason existing_output_base(const std::string& base, const std::vector<std::string>& output_dirs = {});

}  // namespace talvor
