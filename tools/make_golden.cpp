// Writes the display file fixtures of tests/display/golden from the records the golden
// test uses (tests/display/golden_records.h): <dir>/<name>.BBS and <dir>/<name>.CLR for
// each of them, the way the end of a run writes them.
//
//   make_golden <dir>      (tests/display/golden to regenerate the stored files)
#include <cstdio>
#include <cstring>
#include <string>

#include "display/bulletin_writers.h"
#include "display/golden_records.h"
#include "output/display_files.h"

namespace {

std::string failure_text(const char* what, const talvor::file_failure& failed) {
    std::string text = std::string(what) + " " + failed.name;
    if (failed.problem.error != 0) text += std::string(": ") + std::strerror(failed.problem.error);
    return text;
}

// "" when both files of `base` were written, else what failed.
std::string write_pair(const talvor::call_stats& stats, const std::string& base) {
    talvor::display_files files;
    if (const talvor::file_failure failed = talvor::open_display_files(files, base))
        return failure_text("cannot open", failed);
    talvor::write_plain_display(stats, files.plain);
    talvor::write_ansi_display(stats, files.ansi);
    if (const talvor::file_failure failed = talvor::close_display_files(files))
        return failure_text("cannot write", failed);
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fputs("Usage: make_golden <dir>\nWrites <dir>/<name>.BBS and .CLR for each golden record.\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    for (const talvor::testing::golden_case& c : talvor::testing::golden_cases) {
        const std::string failed = write_pair(c.stats(), dir + "/" + c.name);
        if (!failed.empty()) {
            std::fprintf(stderr, "make_golden: %s\n", failed.c_str());
            return 1;
        }
    }
    return 0;
}
