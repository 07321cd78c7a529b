// bitloom-convert on Windows.
#include "console.h"
#include "converter.h"
#include "program_main.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments = bitloom::cli::Utf8Arguments(argc, argv);
    // "/?" asks for the help, as it does of every Windows program; no file has that name.
    for (std::string& argument : arguments) {
        if (argument == "/?") argument = "--help";
    }
    return bitloom::cli::RunWithStandardStreams(
        arguments, [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
            return bitloom::cli::RunConverter(
                args, out, err,
                bitloom::cli::StandardStreamIsTerminal(bitloom::cli::StandardStream::Error));
        });
}
