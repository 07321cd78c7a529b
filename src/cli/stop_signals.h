// Interrupt and terminate requests as a request to stop the run cleanly: no new icon is
// started, the ones being worked on are finished, and the run reports that it was
// interrupted. On POSIX systems these are SIGINT and SIGTERM; on Windows, Ctrl+C, Ctrl+Break
// and closing the console window, which count as SIGINT.
#pragma once

namespace bitloom::cli {

// Catches the requests while the object lives; the previous handlers come back when it
// goes. A second request ends the program at once, as if nothing caught it. On Windows, a
// console being closed waits (for the few seconds the system allows) until the object goes,
// so the run can finish the files in hand and remove its temporary files.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The signal that asked the run to stop, or 0.
int StopRequested();

// Asks the run to stop as the signal would (tests; the handler).
void RequestStop(int signal);

// "SIGINT", "SIGTERM" or "a signal", as a summary names the signal that stopped the run.
const char* SignalName(int signal);

// The exit status of a run stopped by signal: 128 + its number, as a shell reports it.
int ExitStatusForSignal(int signal);

}  // namespace bitloom::cli
