// Windows has no signal masks: while a set is held, a handler of its own takes the
// console's interrupts (Ctrl-C, Ctrl-Break, the console closing) and notes them; on
// release, one that came ends the run as it would have ended at once. Windows has no
// file-size signal either: a write past a limit fails as a write.
#include <windows.h>

#include "console/windows_stop.h"
#include "output/held_signals.h"

namespace talvor {

namespace {

volatile LONG interrupted = 0;

BOOL WINAPI note_interrupt(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // A closing console ends the process some seconds after the handler returns,
            // held or not: the set is then left for the next run to finish or undo.
            InterlockedExchange(&interrupted, 1);
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

void hold_ending_signals(held_signals& signals) {
    if (signals.held) return;
    signals.held = SetConsoleCtrlHandler(note_interrupt, TRUE) != 0;
}

void release_ending_signals(held_signals& signals) {
    if (!signals.held) return;
    signals.held = false;
    SetConsoleCtrlHandler(note_interrupt, FALSE);
    if (InterlockedExchange(&interrupted, 0) != 0) end_as_interrupted();
}

file_size_signal_ignored::file_size_signal_ignored() : saved_{} {}
file_size_signal_ignored::~file_size_signal_ignored() = default;

}  // namespace talvor
