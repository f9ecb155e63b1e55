// How a run on Windows ends when it is interrupted (Ctrl-C, Ctrl-Break, its console
// closed, the user logging off): the console handed back first, as a signal's handler
// does on other systems, then the process ended with the status Windows gives such an
// end (STATUS_CONTROL_C_EXIT).
#pragma once

namespace talvor {

[[noreturn]] void end_as_interrupted();

}  // namespace talvor
