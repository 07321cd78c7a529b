# Writes a C++ source holding the bytes of the icon files, so the registration can install
# them from any place the program runs. Called at build time:
#   cmake -DOUTPUT=<file.cpp> "-DDOCUMENT_ICONS=<size>|<file>;..." "-DAPPLICATION_ICONS=..."
#         -P embed_icons.cmake
# <size> is the hicolor folder ("scalable", "32x32", ...).

function(append_icon_array variable list_name entries)
  set(code "")
  set(table "")
  set(index 0)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 size)
    list(GET parts 1 file)
    get_filename_component(extension "${file}" LAST_EXT)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR byte_count "${hex_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
    string(APPEND code "const unsigned char ${list_name}${index}[] = {\n    ${bytes}\n};\n")
    string(APPEND table "    {\"${size}\", \"${extension}\", {reinterpret_cast<const char*>(${list_name}${index}), ${byte_count}}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  if(index EQUAL 0)
    # An empty array is not allowed; an empty span is what callers get.
    string(APPEND code "const IconFile* const ${list_name}Files = nullptr;\nconstexpr std::size_t ${list_name}Count = 0;\n")
  else()
    string(APPEND code "const IconFile ${list_name}Files[] = {\n${table}};\nconstexpr std::size_t ${list_name}Count = ${index};\n")
  endif()
  set(${variable} "${${variable}}${code}" PARENT_SCOPE)
endfunction()

set(source "// Generated from the icon artwork by embed_icons.cmake; do not edit.\n#include \"embedded_icons.h\"\n\n#include <cstddef>\n\nnamespace bitloom::freedesktop {\n\nnamespace {\n\n")
append_icon_array(source document "${DOCUMENT_ICONS}")
append_icon_array(source application "${APPLICATION_ICONS}")
string(APPEND source "
}  // namespace

std::span<const IconFile> DocumentIconFiles() { return {documentFiles, documentCount}; }
std::span<const IconFile> ApplicationIconFiles() { return {applicationFiles, applicationCount}; }

}  // namespace bitloom::freedesktop
")

file(WRITE "${OUTPUT}" "${source}")
