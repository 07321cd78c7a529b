// bitloom-thumbnailer -s SIZE INPUT OUTPUT
#include "thumbnailer.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string errors;
    const int status = bitloom::thumbnailer::Run({argv + 1, argv + argc}, errors);
    std::fputs(errors.c_str(), stderr);
    return status;
}
