#include "console/terminal.h"
// Placeholder: the terminal view and keyboard land with their own change.
namespace talvor {
void start_console(console&) {}
void stop_console(console&) {}
}  // namespace talvor
