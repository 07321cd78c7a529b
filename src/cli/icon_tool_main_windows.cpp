// bitloom-icon on Windows.
#include "icon_tool.h"
#include "program_main.h"

// Starts the tool on Windows: ProgramArguments turns wmain's arguments into strings, and
// RunWithStandardStreams calls RunIconTool with the streams.
int wmain(int argc, wchar_t** argv) {
    return bitloom::cli::RunWithStandardStreams(
        bitloom::cli::ProgramArguments(argc, argv),
        [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
            return bitloom::cli::RunIconTool(args, out, err);
        });
}
