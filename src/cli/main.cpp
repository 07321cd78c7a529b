// bitloom-convert: converts Amiga icon pictures to image files, or describes icons as JSON.
#include "converter.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return bitloom::cli::RunConverter(arguments, std::cout, std::cerr,
                                      ::isatty(STDERR_FILENO) == 1);
}
