// bitloom: shows the two pictures of an Amiga icon file and saves them as image files.
#include "program.h"

int main(int argc, char** argv) {
    return bitloom::RunBitloom(argc, argv);
}
