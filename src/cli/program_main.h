// What the main() of each of the command-line programs does on Windows, once: the arguments
// come as UTF-16 and go on as UTF-8, and both standard streams go through buffers that show
// UTF-8 on the console and pass bytes unchanged into pipes and files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bitloom::cli {

// A program's work, given its arguments (without the program's name) and its streams.
using ProgramBody = int (*)(const std::vector<std::string>& arguments, std::ostream& out,
                            std::ostream& err);

// The arguments after the program's name, as UTF-8, each "/?" as "--help": it asks for the
// help, as it does of every Windows program, and no file has that name.
std::vector<std::string> ProgramArguments(int argc, wchar_t** argv);

// Runs body with stop signals caught and both standard streams set up; its exit status.
int RunWithStandardStreams(const std::vector<std::string>& arguments, ProgramBody body);

}  // namespace bitloom::cli
