// Writing an encoded file so that a failure never leaves a partial file behind.
#include <bitloom/atomic_file.h>
#include <bitloom/export.h>
#include <bitloom/file_names.h>

#include <string>
#include <system_error>

namespace bitloom {

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                         const files::AtomicWriteOptions& options) {
    if (const std::error_code error = files::WriteAtomically(path, bytes, options)) {
        // std::system_category's text is the strerror text, without strerror's shared
        // buffer, so several converter workers can fail at once.
        throw ImageError(kErrorFileAccess, "Opening " + files::TextFromPath(path) + " failed: " + error.message());
    }
}

}  // namespace bitloom
