// bitloom-convert on POSIX systems: converts Amiga icon pictures to image files, or describes
// icons as JSON.
#include "console.h"
#include "converter.h"
#include "output_buffer.h"
#include "stop_signals.h"

#include <malloc.h>

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Pictures, their working copies and encoded files are large and short-lived: with a
    // fixed threshold they come straight from the system and go back to it when freed, so
    // what one worker has freed does not stay in the process while others take their share
    // of the memory budget.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    // Below that, each icon takes and frees some hundred kilobytes (more when scaled). With
    // the default trim threshold of 128 KiB the heap's top goes back to the system after
    // every icon and is faulted in again for the next, which costs more than the drawing;
    // 2 MiB held per heap is nothing beside the budget.
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const bitloom::cli::StopSignals stopSignals;
    // Standard output through a buffer that keeps the cause of a failed write.
    bitloom::cli::OutputBuffer outBuffer(bitloom::cli::StandardStream::Output);
    std::ostream out(&outBuffer);
    return bitloom::cli::RunConverter(
        arguments, out, std::cerr,
        bitloom::cli::StandardStreamIsTerminal(bitloom::cli::StandardStream::Error));
}
