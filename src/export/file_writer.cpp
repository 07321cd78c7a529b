// Writing an encoded file so that a failure never leaves a partial file behind.
#include <bitloom/atomic_file.h>
#include <bitloom/export.h>
#include <bitloom/file_names.h>

#include <string>
#include <system_error>
#include <utility>

namespace bitloom {

FileWriteError::FileWriteError(std::filesystem::path path, std::error_code cause)
    // std::system_category's text is the strerror text, without strerror's shared buffer,
    // so several converter workers can fail at once.
    : ImageError(kErrorFileAccess,
                 "Opening " + files::TextFromPath(path) + " failed: " + cause.message()),
      path_(std::move(path)),
      cause_(cause) {}

void WriteFileAtomically(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                         const files::AtomicWriteOptions& options) {
    if (const std::error_code error = files::WriteAtomically(path, bytes, options)) {
        throw FileWriteError(path, error);
    }
}

}  // namespace bitloom
