// SIGINT and SIGTERM on POSIX systems.
#include "stop_signals.h"

#include <csignal>

namespace bitloom::cli {
namespace {

struct sigaction previousInterrupt;
struct sigaction previousTerminate;

extern "C" void NoteStopSignal(int signal) {
    RequestStop(signal);
    // The next SIGINT or SIGTERM ends the program at once.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGINT, &fallback, nullptr);
    sigaction(SIGTERM, &fallback, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps reads and writes in progress from failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

}  // namespace bitloom::cli
