// bitloom-icon on POSIX systems: edits Amiga icons without losing a byte of them.
#include "icon_tool.h"
#include "output_buffer.h"
#include "stop_signals.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const bitloom::cli::StopSignals stopSignals;
    // Standard output through a buffer that keeps the cause of a failed write.
    bitloom::cli::OutputBuffer outBuffer(bitloom::cli::StandardStream::Output);
    std::ostream out(&outBuffer);
    return bitloom::cli::RunIconTool(arguments, out, std::cerr);
}
