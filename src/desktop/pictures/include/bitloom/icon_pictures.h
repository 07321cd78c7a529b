// An icon's pictures for the desktop's image hooks: the thumbnailer, the GdkPixbuf loader
// and the Qt image plugins. Loaders and plugins run inside other people's programs, so
// nothing here throws, aborts or prints, memory stays within the core's limits, and calls
// from several threads at once are safe (each call has state of its own).
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/result.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

// The two pictures of one icon as the converter writes them with an alpha channel.
struct HostPictures {
    Bitmap normal;
    Bitmap selected;
};

// Loads the icon in bytes. On success the normal picture is there, the selected one when the
// icon has it. Otherwise the error is the first message of the load, or a text of our own
// when it had none yet left no normal picture.
Result<void> LoadIconPictures(std::span<const std::uint8_t> bytes, HostPictures& pictures) noexcept;

// Largest box a thumbnail is drawn into; desktops ask for 128 to 1024, Explorer for up to 2560.
inline constexpr int kMaxThumbnailSize = 4096;

// The thumbnail every desktop shows for the icon in bytes: its normal picture with alpha,
// enlarged by whole multiples with nearest neighbour while that fits into box by box pixels
// (1 to kMaxThumbnailSize), or made smaller to fit. On an error the thumbnail is empty.
Result<void> DrawThumbnail(std::span<const std::uint8_t> bytes, int box,
                           Bitmap& thumbnail) noexcept;

// Reads a whole icon file, or says why it could not: the file cannot be opened, is not a
// regular file, or is larger than an icon file may be.
Result<std::vector<std::uint8_t>> ReadIconFile(const std::string& path) noexcept;

// Whether bytes may hold a whole icon file: not larger than the core allows.
bool IconFileSizeAllowed(std::uint64_t size) noexcept;
// The text for a file larger than IconFileSizeAllowed takes.
std::string IconFileTooLargeText();

// Writes picture as rows of straight red, green, blue and alpha bytes, rowStride bytes from
// one row's start to the next (at least 4 x width); pictures without alpha get 255.
void CopyStraightRgba(const Bitmap& picture, std::uint8_t* rgba, std::size_t rowStride) noexcept;

}  // namespace bitloom
