// Windows' error codes as the errno values the rest of the program reports, so that a
// failure on Windows is told in the same words as on other systems.
#pragma once

namespace talvor {

// The errno value for a Windows error code (GetLastError).
int errno_of_windows_error(unsigned long error);
// errno set from GetLastError(); returns it.
int set_errno_from_last_error();

}  // namespace talvor
