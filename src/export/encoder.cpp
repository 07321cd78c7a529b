// What the four writers share: writing the encoded bytes to a file.
#include <bitloom/export.h>
#include <bitloom/scale.h>

#include <new>
#include <optional>
#include <string>

#include "encoder_support.h"

namespace bitloom {

namespace detail {

bool AppendBytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) noexcept {
    if (size == 0) return true;
    try {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace detail

Result<void> CheckHasPixels(const Bitmap& bitmap, const char* formatName) {
    if (!bitmap.Empty()) return {};
    // A picture of 0 rows may still have a width (and the other way round): say its size.
    return Error{ErrorCode::Refused, "The picture is empty (" + std::to_string(bitmap.Width()) +
                                         " by " + std::to_string(bitmap.Height()) +
                                         " pixels): there is nothing to save as " + formatName +
                                         "."};
}

namespace {

// The whole file is made before anything on disk is touched, so a picture that cannot be
// encoded leaves an existing file as it was.
template <typename MakeFile>
Result<void> MakeAndWrite(const std::filesystem::path& path,
                          const files::AtomicWriteOptions& options, MakeFile makeFile) {
    std::optional<Result<EncodedFile>> made;
    try {
        made.emplace(makeFile());
    } catch (const std::bad_alloc&) {
        return Error{ErrorCode::OutOfMemory, "Out of memory encoding the picture."};
    }
    if (!*made) return made->error();
    return files::WriteAtomically(path, made->value(), options);
}

}  // namespace

Result<void> Encoder::EncodeToFile(const std::filesystem::path& path, const Bitmap& bitmap,
                                   const files::AtomicWriteOptions& options) {
    return MakeAndWrite(path, options, [&] { return Encode(bitmap); });
}

Result<void> Encoder::EncodeEnlargedToFile(const std::filesystem::path& path, const Bitmap& bitmap,
                                           int factor, const files::AtomicWriteOptions& options) {
    return MakeAndWrite(path, options, [&] { return EncodeEnlarged(bitmap, factor); });
}

Result<EncodedFile> Encoder::EncodeEnlarged(const Bitmap& bitmap, int factor) {
    if (factor == 1) return Encode(bitmap);
    Bitmap enlarged;
    if (Result<void> made = EnlargeNearest(bitmap, factor, enlarged); !made) return made.error();
    return Encode(enlarged);
}

}  // namespace bitloom
