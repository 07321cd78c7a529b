// File names on POSIX systems are bytes; their text is those bytes.
#include <bitloom/file_names.h>

namespace bitloom::files {

std::string TextFromPath(const std::filesystem::path& path) {
    return path.native();
}

std::string SystemErrorText(const std::error_code& error) {
    return error.message();
}

}  // namespace bitloom::files
