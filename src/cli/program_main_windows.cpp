#include "program_main.h"

#include "output_buffer.h"
#include "stop_signals.h"

#include <bitloom/file_names.h>

#include <filesystem>
#include <string_view>

namespace bitloom::cli {

std::vector<std::string> ProgramArguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view argument = argv[i];
        arguments.push_back(
            argument == L"/?" ? "--help" : files::TextFromPath(std::filesystem::path(argument)));
    }
    return arguments;
}

int RunWithStandardStreams(const std::vector<std::string>& arguments, ProgramBody body) {
    // Nothing goes through the C runtime's text mode (which ends a read at the first 0x1A byte
    // and turns "\n" into "\r\n"): files are read and written through the system's handles, and
    // both standard streams through the buffers below, which write the handles too.
    const StopSignals stopSignals;
    OutputBuffer outBuffer(StandardStream::Output);
    std::ostream out(&outBuffer);
    // Standard error is written as it comes, as std::cerr would be.
    OutputBuffer errBuffer(StandardStream::Error);
    std::ostream err(&errBuffer);
    err << std::unitbuf;
    return body(arguments, out, err);
}

}  // namespace bitloom::cli
