// bitloom-icon on Windows: the arguments come as UTF-16 and go on as UTF-8, and both
// standard streams go through buffers that show UTF-8 on the console and pass bytes
// unchanged into pipes and files.
#include "icon_tool.h"
#include "output_buffer.h"
#include "stop_signals.h"

#include <bitloom/file_names.h>

#include <iostream>

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(bitloom::files::TextFromPath(std::filesystem::path(argv[i])));
    const bitloom::cli::StopSignals stopSignals;
    bitloom::cli::OutputBuffer outBuffer(bitloom::cli::StandardStream::Output);
    std::ostream out(&outBuffer);
    bitloom::cli::OutputBuffer errBuffer(bitloom::cli::StandardStream::Error);
    std::ostream err(&errBuffer);
    err << std::unitbuf;
    return bitloom::cli::RunIconTool(arguments, out, err);
}
