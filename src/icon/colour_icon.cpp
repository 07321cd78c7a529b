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

using detail::BadData;

std::span<const std::uint8_t> ChunkData(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                        std::uint32_t size) {
    // The structure walk only records chunks that lie inside the bytes.
    return bytes.subspan(std::size_t(offset), size);
}

Result<void> DecodePalette(std::span<const std::uint8_t> data, const ColourImageInfo& image,
                           Palette& palette) {
    const std::size_t needed = std::size_t(image.colourCount) * 3;
    std::vector<std::uint8_t> values;
    if (image.paletteFormat == std::uint8_t(Compression::None)) {
        if (data.size() < needed) return BadData("Colour icon palette is too short.");
        values.assign(data.begin(), data.begin() + long(needed));
    } else if (image.paletteFormat == std::uint8_t(Compression::RunLength)) {
        switch (DecodeRunLength(data, 8, needed, values)) {
            case RunLengthResult::Ok:
                break;
            case RunLengthResult::TooShort:
                return BadData("Colour icon palette is too short.");
            case RunLengthResult::Overflow:
                return BadData("Colour icon palette data overflows the palette.");
        }
    } else {
        return BadData("Colour icon palette uses unknown compression " +
                       std::to_string(image.paletteFormat) + ".");
    }
    palette.fill(0);
    std::copy(values.begin(), values.end(), palette.begin());
    return {};
}

// The picture's count palette indices.
Result<std::vector<std::uint8_t>> DecodeIndices(std::span<const std::uint8_t> data,
                                                const ColourImageInfo& image, std::size_t count) {
    if (image.imageFormat == std::uint8_t(Compression::None)) {
        // Uncompressed: one byte per pixel whatever the depth.
        if (data.size() < count)
            return BadData("Colour icon image data is too short for the picture.");
        return std::vector<std::uint8_t>(data.begin(), data.begin() + long(count));
    }
    if (image.imageFormat != std::uint8_t(Compression::RunLength)) {
        return BadData("Colour icon image uses unknown compression " +
                       std::to_string(image.imageFormat) + ".");
    }
    if (image.depth < 1 || image.depth > 8) {
        return BadData("Colour icon image has an invalid depth of " + std::to_string(image.depth) +
                       " bits.");
    }
    std::vector<std::uint8_t> indices;
    switch (DecodeRunLength(data, image.depth, count, indices)) {
        case RunLengthResult::Ok:
            break;
        case RunLengthResult::TooShort:
            return BadData("Colour icon image data is too short for the picture.");
        case RunLengthResult::Overflow:
            return BadData("Colour icon image data overflows the picture.");
    }
    return indices;
}

// One IMAG chunk into straight RGBA. `palette` is the first image's palette on entry for a
// second image that reuses it; an image with its own palette replaces it.
Result<RgbaPicture> DecodePaletteImage(std::span<const std::uint8_t> bytes,
                                       const ColourImageInfo& image, const FaceInfo& face,
                                       bool first, Palette& palette) {
    if (!image.headerComplete) return BadData("Colour icon image header is too short.");
    const std::uint64_t paletteBytes = image.hasPalette ? std::uint64_t(image.paletteBytes) : 0;
    if (kImageHeaderSize + std::uint64_t(image.imageBytes) + paletteBytes > image.chunkSize)
        return BadData("Colour icon image data runs past the end of its chunk.");
    if (first && !image.hasPalette) return BadData("The first colour icon image has no palette.");
    const auto chunk = ChunkData(bytes, image.offset, image.chunkSize);
    const auto imageData = chunk.subspan(kImageHeaderSize, std::size_t(image.imageBytes));
    if (image.hasPalette) {
        const auto paletteData = chunk.subspan(kImageHeaderSize + std::size_t(image.imageBytes),
                                               std::size_t(paletteBytes));
        if (Result<void> decoded = DecodePalette(paletteData, image, palette); !decoded)
            return decoded.error();
    }
    const std::size_t count = std::size_t(face.width) * std::size_t(face.height);
    const Result<std::vector<std::uint8_t>> indices = DecodeIndices(imageData, image, count);
    if (!indices) return indices.error();

    RgbaPicture out{face.width, face.height, std::vector<std::uint8_t>(count * 4),
                    image.hasTransparentColour};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t index = (*indices)[i];
        const std::uint8_t* colour = palette.data() + 3 * std::size_t(index);
        const bool clear = image.hasTransparentColour && index == image.transparentColour;
        std::uint8_t* pixel = out.rgba.data() + 4 * i;
        pixel[0] = colour[0];
        pixel[1] = colour[1];
        pixel[2] = colour[2];
        pixel[3] = clear ? 0 : 255;
    }
    return out;
}

// Inflates all of `data` into exactly `expected` bytes.
Result<std::vector<std::uint8_t>> Inflate(std::span<const std::uint8_t> data,
                                          std::size_t expected) {
    const char* const cannot = "Colour icon ARGB image cannot be decompressed.";
    std::vector<std::uint8_t> out(expected, 0);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return BadData(cannot);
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
        return out;
    }
    if (result == Z_STREAM_END || result == Z_BUF_ERROR)
        return BadData("Colour icon ARGB image data is too short for the picture.");
    return BadData(cannot);
}

Result<RgbaPicture> DecodeArgbImage(std::span<const std::uint8_t> bytes, const ArgbImageInfo& image,
                                    const FaceInfo& face) {
    if (!image.headerComplete) return BadData("Colour icon ARGB header is too short.");
    if (image.format != kZlibFormat) {
        return BadData("Colour icon ARGB image uses unknown compression " +
                       std::to_string(image.format) + ".");
    }
    const std::size_t count = std::size_t(face.width) * std::size_t(face.height);
    // The zlib stream knows its own end, so the whole rest of the chunk is handed over. The
    // size in the header is not relied on: some writers store it one too large.
    const auto data = ChunkData(bytes, image.offset, image.chunkSize).subspan(kImageHeaderSize);
    const Result<std::vector<std::uint8_t>> argb = Inflate(data, count * 4);
    if (!argb) return argb.error();
    RgbaPicture out{face.width, face.height, std::vector<std::uint8_t>(count * 4), true};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = argb->data() + 4 * i;
        std::uint8_t* pixel = out.rgba.data() + 4 * i;
        pixel[0] = in[1];
        pixel[1] = in[2];
        pixel[2] = in[3];
        pixel[3] = in[0];
    }
    return out;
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

}  // namespace

Result<void> DecodeColourIcon(std::span<const std::uint8_t> bytes, const ColourIconInfo& block,
                              IconPictures& pictures) {
    if (!block.problem.empty()) return BadData(block.problem);
    if (block.images.empty() && block.argbImages.empty()) return {};
    if (!block.face) return BadData("Colour icon has images but no FACE chunk giving their size.");
    const FaceInfo& face = *block.face;

    // Only the first two images of each kind are pictures; both kinds are checked, so bad
    // data is reported even where the other kind is shown.
    std::vector<RgbaPicture> paletteImages;
    Palette palette{};
    for (std::size_t i = 0; i < std::min<std::size_t>(block.images.size(), 2); ++i) {
        Result<RgbaPicture> picture =
            DecodePaletteImage(bytes, block.images[i], face, i == 0, palette);
        if (!picture) return picture.error();
        paletteImages.push_back(std::move(picture).value());
    }
    std::vector<RgbaPicture> argbImages;
    for (std::size_t i = 0; i < std::min<std::size_t>(block.argbImages.size(), 2); ++i) {
        Result<RgbaPicture> picture = DecodeArgbImage(bytes, block.argbImages[i], face);
        if (!picture) return picture.error();
        argbImages.push_back(std::move(picture).value());
    }
    // The Amiga shows the true-colour images where there are any, else the palette images.
    if (!argbImages.empty()) {
        TakePictures(argbImages, PictureSource::Argb, pictures);
    } else {
        TakePictures(paletteImages, PictureSource::ColourIcon, pictures);
    }
    return {};
}

}  // namespace bitloom
