// bitloom-convert on Windows: the arguments come as UTF-16 and go on as UTF-8, and both
// standard streams go through buffers that show UTF-8 on the console and pass bytes
// unchanged into pipes and files.
#include "console.h"
#include "converter.h"
#include "output_buffer.h"
#include "stop_signals.h"

#include <bitloom/file_names.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

int wmain(int argc, wchar_t** argv) {
    // Every file the C runtime opens is opened in binary mode, standard streams included: in
    // text mode a read ends at the first 0x1A byte and a write turns "\n" into "\r\n".
    // (_set_fmode is missing from mingw-w64's msvcrt import library; the variable is there.)
    _fmode = _O_BINARY;
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(bitloom::files::TextFromPath(std::filesystem::path(argv[i])));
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
