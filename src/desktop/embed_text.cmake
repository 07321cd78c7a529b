# Writes a C++ source with a function returning the bytes of one text file, so the
# registration writes the very file that `cmake --install` installs. Called at build time:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DFUNCTION=<name> -P embed_text.cmake
# The function is declared in embedded_texts.h, in namespace bitloom::freedesktop.

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)

file(WRITE "${OUTPUT}" "// Generated from ${name} by embed_text.cmake; do not edit.
#include \"embedded_texts.h\"

namespace bitloom::freedesktop {

namespace {
// One zero byte more, so that an empty file still makes an array.
const char bytes[] = {
    ${bytes}0};
}  // namespace

std::string_view ${FUNCTION}() { return {bytes, ${byte_count}}; }

}  // namespace bitloom::freedesktop
")
