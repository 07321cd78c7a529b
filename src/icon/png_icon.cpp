// PNG icons: two PNG images back to back, the normal picture and the selected one, the first
// carrying the icon's attributes in an "icOn" chunk. Decoded through libpng.
#include "colour_icon.h"

#include "icon_layout.h"
#include "picture_fill.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace bitloom {
namespace {

using detail::BigEndian32;
using detail::ByteCursor;
using detail::png_icon::kAttributeChunk;

constexpr std::size_t kIhdrSize = 13;

bool HasSignatureAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes.size() - at >= kPngSignature.size() &&
           std::memcmp(bytes.data() + at, kPngSignature.data(), kPngSignature.size()) == 0;
}

// The "icOn" chunk: a 32-bit tag, then the default tool or a tooltype as a string that ends
// in a zero byte, or any other tag's 32-bit value. A value the chunk cannot hold whole ends the
// list; a string without its zero ends at the chunk's end.
void ReadAttributes(std::span<const std::uint8_t> data, PngIconInfo& info) {
    ByteCursor cursor(data);
    while (const auto tag = cursor.BE32()) {
        PngIconAttribute attribute;
        attribute.tag = *tag;
        if (*tag == kPngIconDefaultToolTag || *tag == kPngIconToolTypeTag) {
            const auto rest = data.subspan(cursor.Position());
            const auto* begin = reinterpret_cast<const char*>(rest.data());
            const std::size_t length = strnlen(begin, rest.size());
            attribute.text = std::string(begin, std::min(length, kMaxKeptStringBytes));
            cursor.Skip(std::min(length + 1, rest.size()));  // the zero too, when it is there
        } else {
            const auto value = cursor.BE32();
            if (!value) break;
            attribute.value = *value;
        }
        info.attributes.push_back(std::move(attribute));
    }
}

// One PNG image from its signature to its IEND chunk; false when the file ends inside it.
bool WalkPngImage(ByteCursor& cursor, PngImageInfo& image, PngIconInfo& info) {
    image.offset = cursor.Position();
    cursor.Skip(kPngSignature.size());
    for (;;) {
        const auto length = cursor.BE32();
        const auto type = length ? cursor.Take(4) : std::nullopt;
        const auto data = type ? cursor.Take(*length) : std::nullopt;
        if (!data || !cursor.Skip(4)) return false;  // 4 bytes of CRC close every chunk
        if (std::memcmp(type->data(), "IHDR", 4) == 0 && data->size() >= kIhdrSize) {
            image.width = int(std::min<std::uint32_t>(BigEndian32(data->data()), 0x7FFFFFFF));
            image.height = int(std::min<std::uint32_t>(BigEndian32(data->data() + 4), 0x7FFFFFFF));
            image.bitDepth = (*data)[8];
            image.colourType = (*data)[9];
        } else if (std::memcmp(type->data(), kAttributeChunk.data(), kAttributeChunk.size()) == 0) {
            ReadAttributes(*data, info);
        } else if (std::memcmp(type->data(), "IEND", 4) == 0) {
            image.size = cursor.Position() - image.offset;
            return true;
        }
    }
}

Result<RgbaPicture> DecodePngImage(std::span<const std::uint8_t> data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // libpng's own words for what it could not read.
    const auto failed = [&image] {
        Error error = detail::BadData(std::string("PNG icon image cannot be decoded: ") +
                                      image.message + ".");
        png_image_free(&image);
        return error;
    };
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return failed();
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngIconSide ||
        image.height > kMaxPngIconSide) {
        png_image_free(&image);
        return detail::BadData("PNG icon image is too large: " + std::to_string(image.width) +
                               " x " + std::to_string(image.height) + " pixels.");
    }
    const bool marksTransparency = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return failed();
    RgbaPicture out{int(image.width), int(image.height), std::move(rgba), marksTransparency};
    png_image_free(&image);
    return out;
}

}  // namespace

bool StartsWithPngSignature(std::span<const std::uint8_t> bytes) {
    return HasSignatureAt(bytes, 0);
}

PngIconInfo WalkPngIcon(std::span<const std::uint8_t> bytes) {
    PngIconInfo info;
    ByteCursor cursor(bytes);
    // The normal picture, then the selected one; anything after them is not read.
    while (info.images.size() < 2 && HasSignatureAt(bytes, cursor.Position())) {
        PngImageInfo image;
        if (!WalkPngImage(cursor, image, info)) {
            info.problem = "PNG icon is cut short.";
            break;
        }
        info.images.push_back(image);
    }
    if (info.images.empty() && info.problem.empty()) info.problem = "PNG icon holds no image.";
    info.trailingBytes = info.problem.empty() ? cursor.Remaining() : 0;
    return info;
}

Result<void> DecodePngIcon(std::span<const std::uint8_t> bytes, IconPictures& pictures) {
    const PngIconInfo info = WalkPngIcon(bytes);
    if (!info.problem.empty()) return detail::BadData(info.problem);
    std::vector<RgbaPicture> images;
    for (const auto& image : info.images) {
        Result<RgbaPicture> picture =
            DecodePngImage(bytes.subspan(std::size_t(image.offset), std::size_t(image.size)));
        if (!picture) return picture.error();
        images.push_back(std::move(picture).value());
    }
    FillBitmap(images[0], pictures.unselected);
    FillBitmap(images.size() > 1 ? images[1] : Complemented(images[0]), pictures.selected);
    pictures.unselectedSource = PictureSource::Png;
    pictures.selectedSource = PictureSource::Png;
    return {};
}

}  // namespace bitloom
