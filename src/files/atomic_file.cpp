// What replacing a file means on every platform: the writer's own errors.
#include <bitloom/atomic_file.h>
#include <bitloom/file_names.h>

#include "atomic_file_platform.h"

namespace bitloom::files {
namespace {

class WriteErrorCategoryImpl : public std::error_category {
public:
    const char* name() const noexcept override { return "bitloom write"; }
    std::string message(int value) const override {
        switch (WriteError(value)) {
            case WriteError::NoReader:
                return "no reader";
            case WriteError::ReaderStalled:
                return "the reader takes nothing";
            case WriteError::NotARegularFile:
                return "not a regular file";
            case WriteError::InUse:
                return "the file is in use by another program";
        }
        return "unknown write error";
    }
};

}  // namespace

const std::error_category& WriteErrorCategory() {
    static const WriteErrorCategoryImpl category;
    return category;
}

std::error_code make_error_code(WriteError error) {
    return {int(error), WriteErrorCategory()};
}

std::string OpeningFailedText(const std::filesystem::path& path, const std::error_code& cause) {
    // std::system_category's text is the strerror text, without strerror's shared buffer,
    // so several converter workers can fail at once.
    return "Opening " + TextFromPath(path) + " failed: " + cause.message();
}

std::string CauseText(const std::filesystem::path&, const std::error_code& cause) {
    return cause.message();
}

Result<void> WriteAtomically(const std::filesystem::path& path, std::span<const std::byte> bytes,
                             const AtomicWriteOptions& options) {
    const std::error_code cause = detail::WriteFile(path, bytes, options);
    if (!cause) return {};
    const auto text = options.failureText ? options.failureText : OpeningFailedText;
    return Error{ErrorCode::FileAccess, text(path, cause)};
}

}  // namespace bitloom::files
