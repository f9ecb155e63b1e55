// The web page read back by the page checker against the two display files beside it.
#pragma once

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace talvor::testing {

// Runs the page checker over `page` and the display files of `base`; its report comes
// back, empty when they agree.
inline std::string check_page(const temp_dir& dir, const std::string& page, const std::string& base) {
    const std::string report = dir / "report.txt";
    const std::string command = std::string("python3 '") + TALVOR_SOURCE_DIR + "/tests/support/check_html_page.py' '" +
                                page + "' '" + base + ".BBS' '" + base + ".CLR' >'" + report + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string text = read_file(report);
    if (status != 0 && text.empty()) text = "the checker failed: status " + std::to_string(status);
    return text;
}

}  // namespace talvor::testing
