// The reason for a failure, as standard error shows it.
#pragma once

#include <string>

#include "driver/fatal.h"

namespace talvor {

// "talvor: cannot open '/bbs/logs/CALLERS.LOG': No such file or directory\n", with the
// usage hint after a bad command line; empty when there was no failure.
std::string reason_text(const failure_reason& reason);

}  // namespace talvor
