// The GNU-style --help and --version of the command line.
#pragma once

#include <string>

namespace talvor {

// The text that `talvor --help` or `talvor --version` prints, or an empty string when
// the command line is a run like any other (these only count as the one argument).
std::string information_request(int argc, char** argv);

}  // namespace talvor
