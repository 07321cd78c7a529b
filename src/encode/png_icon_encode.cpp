// PNG icons: the normal picture as a PNG carrying the icon's attributes in an "icOn" chunk,
// then the selected picture as a second PNG.
#include "write_bytes.h"

#include <bitloom/encode.h>
#include <bitloom/limits.h>

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace bitloom {
namespace {

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void OnFlush(png_structp) {}
void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// libpng's part, with nothing that has a destructor across its setjmp.
bool WritePng(png_structp png, png_infop info, const RgbaImage& image, png_unknown_chunk* chunk,
              std::vector<std::uint8_t>* out, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, OnWrite, OnFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    if (chunk) {
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, chunk->name, 1);
        png_set_unknown_chunks(png, info, chunk, 1);
        // After the pixels, where Workbench's readers look for it.
        png_set_unknown_chunk_location(png, info, 0, PNG_AFTER_IDAT);
    }
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

std::vector<std::uint8_t> PngStream(const RgbaImage& image,
                                    const std::vector<std::uint8_t>* attributes) {
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height; ++y) rows.push_back(const_cast<png_bytep>(image.Pixel(0, y)));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw ImageError(kErrorOutOfMemory, "Out of memory writing the PNG icon.");
    }
    png_unknown_chunk chunk{};
    if (attributes) {
        std::memcpy(chunk.name, "icOn", 5);
        chunk.data = const_cast<png_bytep>(attributes->data());
        chunk.size = attributes->size();
        chunk.location = PNG_AFTER_IDAT;
    }
    const bool ok = WritePng(png, info, image, attributes ? &chunk : nullptr, &out, &rows);
    png_destroy_write_struct(&png, &info);
    if (!ok) throw ImageError(kErrorEncoding, "Writing the PNG icon failed.");
    return out;
}

}  // namespace

bool PngIconTagKnown(std::uint32_t tag) {
    return tag >= kPngTagIconX && tag <= kPngTagToolType && tag != 0x80001008;
}

std::vector<std::uint8_t> EncodePngIcon(const RgbaImage& normal, const RgbaImage* selected,
                                        const std::vector<PngIconAttribute>& tags) {
    const auto side = [](const RgbaImage& image) {
        if (image.width < 1 || image.height < 1 || std::uint32_t(image.width) > kMaxPngIconSide ||
            std::uint32_t(image.height) > kMaxPngIconSide) {
            throw ImageError(kErrorIconLimit,
                             "A PNG icon is at most " + std::to_string(kMaxPngIconSide) +
                                 " pixels a side; this picture has " + std::to_string(image.width) +
                                 " by " + std::to_string(image.height) + ".");
        }
    };
    side(normal);
    std::vector<std::uint8_t> attributes;
    for (const PngIconAttribute& tag : tags) {
        if (!PngIconTagKnown(tag.tag))
            throw ImageError(kErrorEncoding, "PNG icon tag " + std::to_string(tag.tag) +
                                                 " is one AROS does not know.");
        // Readers know a string from a number by its tag alone.
        const bool stringTag = tag.tag == kPngTagDefaultTool || tag.tag == kPngTagToolType;
        if (stringTag != tag.text.has_value())
            throw ImageError(kErrorEncoding,
                             "PNG icon tag " + std::to_string(tag.tag) +
                                 (stringTag ? " holds a string." : " holds a number."));
        PutBE32(attributes, tag.tag);
        if (tag.text) {
            if (tag.text->find('\0') != std::string::npos)
                throw ImageError(kErrorEncoding, "A PNG icon string cannot hold a zero byte.");
            attributes.insert(attributes.end(), tag.text->begin(), tag.text->end());
            attributes.push_back(0);
        } else {
            PutBE32(attributes, tag.value);
        }
    }
    std::vector<std::uint8_t> out = PngStream(normal, &attributes);
    // Readers ignore a second picture of another size, so such a picture is not written.
    if (selected && selected->width == normal.width && selected->height == normal.height)
        PutBytes(out, PngStream(*selected, nullptr));
    return out;
}

}  // namespace bitloom
