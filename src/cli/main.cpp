// bitloom-convert: converts Amiga icon pictures to image files, or describes icons as JSON.
#include "converter.h"
#include "fd_output.h"
#include "stop_signals.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const bitloom::cli::StopSignals stopSignals;
    // Standard output through a buffer that keeps the cause of a failed write.
    bitloom::cli::FdOutputBuffer outBuffer(STDOUT_FILENO);
    std::ostream out(&outBuffer);
    return bitloom::cli::RunConverter(arguments, out, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
