// bitloom-convert as a function: parses the command line, walks the inputs, runs the jobs on
// worker threads and prints their results in input order.
#pragma once

#include "file_systems.h"

#include <ostream>
#include <string>
#include <vector>

namespace bitloom::cli {

// What a run does to the system that tests may replace.
struct ConverterHooks {
    // The flush of each file system written to at the end of a run (--sync end).
    FileSystemFlush flushFileSystem = FlushWithSyncfs;
};

// arguments without the program name; errIsTerminal decides whether the progress line may
// be drawn. Returns the exit status.
int RunConverter(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 bool errIsTerminal, const ConverterHooks& hooks = {});

}  // namespace bitloom::cli
