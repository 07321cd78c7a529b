// Decoding the pictures of a colour icon block: IMAG palette images (uncompressed or
// run-length encoded, with an optional transparent colour) and ARGB images (zlib).
#include "colour_icon.h"

#include "icon_layout.h"
#include "picture_fill.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace bitloom {
namespace {

using detail::colour_block::kImageHeaderSize;
using detail::colour_block::kMaxColours;
constexpr std::uint8_t kZlibFormat = 1;

enum class Compression : std::uint8_t { None = 0, RunLength = 1 };

// Reads entries of a fixed number of bits from bytes, most significant bit first.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<std::uint32_t> Read(int bits) {
        if (std::uint64_t(bits) > std::uint64_t(bytes_.size()) * 8 - position_) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++position_) {
            const std::uint8_t byte = bytes_[std::size_t(position_ >> 3)];
            value = (value << 1) | ((byte >> (7 - (position_ & 7))) & 1u);
        }
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

enum class RunLengthResult { Ok, TooShort, Overflow };

// The run-length scheme of IFF ILBM over a bit stream: an 8-bit control value, then either
// control + 1 entries copied as they are (0 to 127), nothing (128), or one entry repeated
// 257 - control times (129 to 255). Entries are `bits` wide.
RunLengthResult DecodeRunLength(std::span<const std::uint8_t> data, int bits, std::size_t count,
                                std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(count);
    BitReader reader(data);
    while (out.size() < count) {
        const auto control = reader.Read(8);
        if (!control) return RunLengthResult::TooShort;
        if (*control == 128) continue;
        if (*control < 128) {
            for (std::uint32_t i = 0; i <= *control; ++i) {
                const auto entry = reader.Read(bits);
                if (!entry) return RunLengthResult::TooShort;
                if (out.size() == count) return RunLengthResult::Overflow;
                out.push_back(std::uint8_t(*entry));
            }
        } else {
            const std::size_t repeat = 257 - *control;
            const auto entry = reader.Read(bits);
            if (!entry) return RunLengthResult::TooShort;
            if (count - out.size() < repeat) return RunLengthResult::Overflow;
            out.insert(out.end(), repeat, std::uint8_t(*entry));
        }
    }
    return RunLengthResult::Ok;
}

// 256 palette entries, red, green, blue; entries the file does not give stay black.
using Palette = std::array<std::uint8_t, kMaxColours * 3>;

struct Failure {
    std::string text;
};

std::span<const std::uint8_t> ChunkData(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                        std::uint32_t size) {
    // The structure walk only records chunks that lie inside the bytes.
    return bytes.subspan(std::size_t(offset), size);
}

bool DecodePalette(std::span<const std::uint8_t> data, const ColourImageInfo& image,
                   Palette& palette, std::string& errorText) {
    const std::size_t needed = std::size_t(image.colourCount) * 3;
    std::vector<std::uint8_t> values;
    if (image.paletteFormat == std::uint8_t(Compression::None)) {
        if (data.size() < needed) {
            errorText = "Colour icon palette is too short.";
            return false;
        }
        values.assign(data.begin(), data.begin() + long(needed));
    } else if (image.paletteFormat == std::uint8_t(Compression::RunLength)) {
        switch (DecodeRunLength(data, 8, needed, values)) {
            case RunLengthResult::Ok:
                break;
            case RunLengthResult::TooShort:
                errorText = "Colour icon palette is too short.";
                return false;
            case RunLengthResult::Overflow:
                errorText = "Colour icon palette data overflows the palette.";
                return false;
        }
    } else {
        errorText = "Colour icon palette uses unknown compression " +
                    std::to_string(image.paletteFormat) + ".";
        return false;
    }
    palette.fill(0);
    std::copy(values.begin(), values.end(), palette.begin());
    return true;
}

bool DecodeIndices(std::span<const std::uint8_t> data, const ColourImageInfo& image,
                   std::size_t count, std::vector<std::uint8_t>& indices, std::string& errorText) {
    if (image.imageFormat == std::uint8_t(Compression::None)) {
        // Uncompressed: one byte per pixel whatever the depth.
        if (data.size() < count) {
            errorText = "Colour icon image data is too short for the picture.";
            return false;
        }
        indices.assign(data.begin(), data.begin() + long(count));
        return true;
    }
    if (image.imageFormat != std::uint8_t(Compression::RunLength)) {
        errorText =
            "Colour icon image uses unknown compression " + std::to_string(image.imageFormat) + ".";
        return false;
    }
    if (image.depth < 1 || image.depth > 8) {
        errorText =
            "Colour icon image has an invalid depth of " + std::to_string(image.depth) + " bits.";
        return false;
    }
    switch (DecodeRunLength(data, image.depth, count, indices)) {
        case RunLengthResult::Ok:
            return true;
        case RunLengthResult::TooShort:
            errorText = "Colour icon image data is too short for the picture.";
            return false;
        case RunLengthResult::Overflow:
            errorText = "Colour icon image data overflows the picture.";
            return false;
    }
    return false;
}

// One IMAG chunk into straight RGBA. `palette` is the first image's palette on entry for a
// second image that reuses it; an image with its own palette replaces it.
bool DecodePaletteImage(std::span<const std::uint8_t> bytes, const ColourImageInfo& image,
                        const FaceInfo& face, bool first, Palette& palette, RgbaPicture& out,
                        std::string& errorText) {
    if (!image.headerComplete) {
        errorText = "Colour icon image header is too short.";
        return false;
    }
    const std::uint64_t paletteBytes = image.hasPalette ? std::uint64_t(image.paletteBytes) : 0;
    if (kImageHeaderSize + std::uint64_t(image.imageBytes) + paletteBytes > image.chunkSize) {
        errorText = "Colour icon image data runs past the end of its chunk.";
        return false;
    }
    if (first && !image.hasPalette) {
        errorText = "The first colour icon image has no palette.";
        return false;
    }
    const auto chunk = ChunkData(bytes, image.offset, image.chunkSize);
    const auto imageData = chunk.subspan(kImageHeaderSize, std::size_t(image.imageBytes));
    if (image.hasPalette &&
        !DecodePalette(chunk.subspan(kImageHeaderSize + std::size_t(image.imageBytes),
                                     std::size_t(paletteBytes)),
                       image, palette, errorText)) {
        return false;
    }
    const std::size_t count = std::size_t(face.width) * std::size_t(face.height);
    std::vector<std::uint8_t> indices;
    if (!DecodeIndices(imageData, image, count, indices, errorText)) return false;

    out = RgbaPicture{face.width, face.height, std::vector<std::uint8_t>(count * 4),
                      image.hasTransparentColour};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* colour = palette.data() + 3 * std::size_t(indices[i]);
        const bool clear = image.hasTransparentColour && indices[i] == image.transparentColour;
        std::uint8_t* pixel = out.rgba.data() + 4 * i;
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
        pixel[3] = clear ? 0 : 255;
    }
    return true;
}

// Inflates all of `data` into exactly `expected` bytes.
bool Inflate(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out,
             std::size_t expected, std::string& errorText) {
    out.assign(expected, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        errorText = "Colour icon ARGB image cannot be decompressed.";
        return false;
    }
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(expected);
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Z_BUF_ERROR with a full buffer means the stream holds more than the picture; the
    // surplus is dropped.
    if (produced == expected &&
        (result == Z_STREAM_END || result == Z_BUF_ERROR || result == Z_OK)) {
        return true;
    }
    if (result == Z_STREAM_END || result == Z_BUF_ERROR) {
        errorText = "Colour icon ARGB image data is too short for the picture.";
    } else {
        errorText = "Colour icon ARGB image cannot be decompressed.";
    }
    return false;
}

bool DecodeArgbImage(std::span<const std::uint8_t> bytes, const ArgbImageInfo& image,
                     const FaceInfo& face, RgbaPicture& out, std::string& errorText) {
    if (!image.headerComplete) {
        errorText = "Colour icon ARGB header is too short.";
        return false;
    }
    if (image.format != kZlibFormat) {
        errorText =
            "Colour icon ARGB image uses unknown compression " + std::to_string(image.format) + ".";
        return false;
    }
    const std::size_t count = std::size_t(face.width) * std::size_t(face.height);
    std::vector<std::uint8_t> argb;
    // The zlib stream knows its own end, so the whole rest of the chunk is handed over. The
    // size in the header is not relied on: some writers store it one too large.
    const auto data = ChunkData(bytes, image.offset, image.chunkSize).subspan(kImageHeaderSize);
    if (!Inflate(data, argb, count * 4, errorText)) return false;
    out = RgbaPicture{face.width, face.height, std::vector<std::uint8_t>(count * 4), true};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = argb.data() + 4 * i;
        std::uint8_t* pixel = out.rgba.data() + 4 * i;
        pixel[0] = in[1];
        pixel[1] = in[2];
        pixel[2] = in[3];
        pixel[3] = in[0];
    }
    return true;
}

// Fills both pictures from a set of decoded images: the first is the unselected picture, the
// second the selected one, or the first complemented when there is only one.
void TakePictures(const std::vector<RgbaPicture>& set, PictureSource source,
                  IconPictures& pictures) {
    FillBitmap(set[0], pictures.unselected);
    FillBitmap(set.size() > 1 ? set[1] : Complemented(set[0]), pictures.selected);
    pictures.unselectedSource = source;
    pictures.selectedSource = source;
}

bool NeedFace(const ColourIconInfo& block, std::string& errorText) {
    if (block.face) return true;
    errorText = "Colour icon has images but no FACE chunk giving their size.";
    return false;
}

}  // namespace

bool DecodeColourIcon(std::span<const std::uint8_t> bytes, const ColourIconInfo& block,
                      IconPictures& pictures, std::string& errorText) {
    if (!block.problem.empty()) {
        errorText = block.problem;
        return false;
    }
    if (block.images.empty() && block.argbImages.empty()) return true;
    if (!NeedFace(block, errorText)) return false;
    const FaceInfo& face = *block.face;

    // Only the first two images of each kind are pictures; both kinds are checked, so bad
    // data is reported even where the other kind is shown.
    std::vector<RgbaPicture> paletteImages;
    Palette palette{};
    for (std::size_t i = 0; i < std::min<std::size_t>(block.images.size(), 2); ++i) {
        RgbaPicture picture;
        if (!DecodePaletteImage(bytes, block.images[i], face, i == 0, palette, picture, errorText))
            return false;
        paletteImages.push_back(std::move(picture));
    }
    std::vector<RgbaPicture> argbImages;
    for (std::size_t i = 0; i < std::min<std::size_t>(block.argbImages.size(), 2); ++i) {
        RgbaPicture picture;
        if (!DecodeArgbImage(bytes, block.argbImages[i], face, picture, errorText)) return false;
        argbImages.push_back(std::move(picture));
    }
    // The Amiga shows the true-colour images where there are any, else the palette images.
    if (!argbImages.empty()) {
        TakePictures(argbImages, PictureSource::Argb, pictures);
    } else {
        TakePictures(paletteImages, PictureSource::ColourIcon, pictures);
    }
    return true;
}

}  // namespace bitloom
