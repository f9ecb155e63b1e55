// The texts of the command line: --help, --version and the hint after a bad option.
#pragma once

#include <string>

namespace talvor {

// What `talvor --help` prints.
std::string help_text();
// What `talvor --version` prints.
std::string version_text();
// The version alone, "1.2".
const char* program_version();
// Follows the message of a bad option or value on standard error.
std::string usage_hint();

}  // namespace talvor
