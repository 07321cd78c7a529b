// bitloom-convert as a function: parses the command line, walks the inputs, runs the jobs on
// worker threads and prints their results in input order.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace bitloom::cli {

// arguments without the program name; errIsTerminal decides whether the progress line may
// be drawn. Returns the exit status.
int RunConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 bool errIsTerminal);

}  // namespace bitloom::cli
