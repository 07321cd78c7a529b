#include "stop_signals.h"

#include <atomic>
#include <csignal>

namespace bitloom::cli {
namespace {

std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

}  // namespace

int StopRequested() {
    return requested.load(std::memory_order_relaxed);
}

void RequestStop(int signal) {
    int none = 0;
    requested.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

int ExitStatusForSignal(int signal) {
    return 128 + signal;
}

const char* SignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace bitloom::cli
