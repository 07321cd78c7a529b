#include <bitloom/icon_pictures.h>

#include <bitloom/alpha.h>
#include <bitloom/icon.h>
#include <bitloom/icon_info.h>
#include <bitloom/limits.h>
#include <bitloom/render.h>
#include <bitloom/scale.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace bitloom {

namespace {

// What a picture may cost in another program. The fuzzers' build of this file reads with the
// fuzzers' limit, so that they spend their time on the parsing.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr std::uint64_t kHostPicturePixels = kMaxFuzzPicturePixels;
#else
constexpr std::uint64_t kHostPicturePixels = kMaxHostPicturePixels;
#endif

// The pictures as `bitloom-convert --alpha` writes them, so every desktop program shows the
// same pixels as the converter, within the cost a file may have in another program.
RenderOptions HostRenderOptions() {
    RenderOptions options;
    options.classicTransparency = true;
    options.maxPicturePixels = kHostPicturePixels;
    return options;
}

Error Unreadable(std::string message) {
    return {ErrorCode::BadData, std::move(message)};
}

Error OutOfMemory(std::string message) {
    return {ErrorCode::OutOfMemory, std::move(message)};
}

}  // namespace

Result<void> LoadIconPictures(std::span<const std::uint8_t> bytes,
                              HostPictures& pictures) noexcept {
    try {
        // Loads inside other programs show no boxes: the first message says what went wrong.
        const RenderResult result =
            RenderIconData(bytes, HostRenderOptions(), pictures.normal, pictures.selected);
        if (!result.messages.empty()) {
            const std::string& first = result.messages.front().text;
            return Unreadable(first.empty() ? "The icon could not be read." : first);
        }
        if (pictures.normal.Empty()) return Unreadable("The icon has no picture.");
        return {};
    } catch (const std::bad_alloc&) {
        return OutOfMemory("Out of memory reading the icon.");
    } catch (const std::exception& error) {
        return Unreadable(error.what()[0] ? error.what() : "The icon could not be read.");
    } catch (...) {
        return Unreadable("The icon could not be read.");
    }
}

Result<void> DrawThumbnail(std::span<const std::uint8_t> bytes, int box,
                           Bitmap& thumbnail) noexcept {
    try {
        thumbnail.Clear();
        if (box < 1 || box > kMaxThumbnailSize)
            return Error{ErrorCode::TooLarge, "The thumbnail size is out of range."};
        HostPictures pictures;
        if (Result<void> loaded = LoadIconPictures(bytes, pictures); !loaded) return loaded;
        Result<void> fitted = ScaleToFit(pictures.normal, box, thumbnail);
        if (!fitted) thumbnail.Clear();
        return fitted;
    } catch (const std::bad_alloc&) {
        thumbnail.Clear();
        return OutOfMemory("Out of memory drawing the thumbnail.");
    } catch (const std::exception& error) {
        thumbnail.Clear();
        return Unreadable(error.what()[0] ? error.what() : "The thumbnail could not be drawn.");
    } catch (...) {
        thumbnail.Clear();
        return Unreadable("The thumbnail could not be drawn.");
    }
}

bool IconFileSizeAllowed(std::uint64_t size) noexcept {
    return size <= kMaxIconFileBytes;
}

std::string IconFileTooLargeText() {
    return "The file is larger than an icon can be (" + std::to_string(kMaxIconFileBytes >> 20) +
           " MiB).";
}

Result<std::vector<std::uint8_t>> ReadIconFile(const std::string& path) noexcept {
    try {
        const Result<std::unique_ptr<IconSource>> source = OpenIconFile(path);
        if (!source)
            return Error{source.error().code, "Cannot open file: " + source.error().message};
        auto bytes = ReadRest(**source, kMaxIconFileBytes);
        if (!bytes) return Error{ErrorCode::TooLarge, IconFileTooLargeText()};
        return std::move(*bytes);
    } catch (const std::bad_alloc&) {
        return OutOfMemory("Out of memory reading the icon.");
    } catch (...) {
        return Error{ErrorCode::FileAccess, "The icon could not be read."};
    }
}

void CopyStraightRgba(const Bitmap& picture, std::uint8_t* rgba, std::size_t rowStride) noexcept {
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* out = rgba + std::size_t(y) * rowStride;
        for (int x = 0; x < picture.Width(); ++x, out += 4) {
            const std::array<std::uint8_t, 4> pixel = StraightRgba(picture, x, y);
            std::memcpy(out, pixel.data(), 4);
        }
    }
}

}  // namespace bitloom
