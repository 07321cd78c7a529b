#include "host_program.h"

#include <cerrno>
#include <cstring>

namespace bitloom::gdk_pixbuf {

bool InsideTumbler() {
    // The name the program was started by, without its folder (a GNU C library variable).
    return std::strcmp(program_invocation_short_name, "tumblerd") == 0;
}

}  // namespace bitloom::gdk_pixbuf
