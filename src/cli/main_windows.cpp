// bitloom-convert on Windows.
#include "console.h"
#include "converter.h"
#include "program_main.h"

// The arguments arrive as wide strings and become std::string ones first, because RunConverter
// takes the same argument type on every system.
int wmain(int argc, wchar_t** argv) {
    return bitloom::cli::RunWithStandardStreams(
        bitloom::cli::ProgramArguments(argc, argv),
        [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
            return bitloom::cli::RunConverter(
                args, out, err,
                bitloom::cli::StandardStreamIsTerminal(bitloom::cli::StandardStream::Error));
        });
}
