// Ctrl+C, Ctrl+Break and closing the console window on Windows. The console calls the
// handler on a thread of its own; the run sees the request as SIGINT, so it ends with the
// status an interrupted run has on POSIX systems (130).
#include "stop_signals.h"

#include <windows.h>

#include <csignal>

namespace bitloom::cli {
namespace {

// Set when the run is over; a console being closed waits for it. Never closed, so a
// handler still running when the object goes finds it there.
HANDLE RunFinished() {
    static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            // A second request goes on to the system's handler, which ends the program.
            if (StopRequested()) return FALSE;
            RequestStop(SIGINT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // The process ends when this returns: it returns once the run has finished the
            // files in hand and removed its temporary files, or shortly before the system
            // would end the process anyway (5 seconds after a close).
            RequestStop(SIGINT);
            WaitForSingleObject(RunFinished(), 4500);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

StopSignals::StopSignals() {
    RunFinished();
    // A program started in a process group of its own ignores Ctrl+C until it asks for it.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    SetEvent(RunFinished());
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

}  // namespace bitloom::cli
