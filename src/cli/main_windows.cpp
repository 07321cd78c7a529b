// bitloom-convert on Windows: the arguments come as UTF-16 and go on as UTF-8, and both
// standard streams go through buffers that show UTF-8 on the console and pass bytes
// unchanged into pipes and files.
#include "console.h"
#include "converter.h"
#include "output_buffer.h"
#include "stop_signals.h"

#include <bitloom/file_names.h>

#include <iostream>
#include <string_view>

int wmain(int argc, wchar_t** argv) {
    // Nothing goes through the C runtime's text mode (which ends a read at the first 0x1A byte
    // and turns "\n" into "\r\n"): files are read and written through the system's handles, and
    // both standard streams through the buffers below, which write the handles too.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // "/?" asks for the help, as it does of every Windows program; no file has that name.
        arguments.push_back(std::wstring_view(argv[i]) == L"/?"
                                ? std::string("--help")
                                : bitloom::files::TextFromPath(std::filesystem::path(argv[i])));
    }
    const bitloom::cli::StopSignals stopSignals;
    bitloom::cli::OutputBuffer outBuffer(bitloom::cli::StandardStream::Output);
    std::ostream out(&outBuffer);
    // Standard error is written as it comes, as std::cerr would be.
    bitloom::cli::OutputBuffer errBuffer(bitloom::cli::StandardStream::Error);
    std::ostream err(&errBuffer);
    err << std::unitbuf;
    return bitloom::cli::RunConverter(
        arguments, out, err,
        bitloom::cli::StandardStreamIsTerminal(bitloom::cli::StandardStream::Error));
}
