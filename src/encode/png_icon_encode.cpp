// The pictures of PNG icons: the normal picture as one PNG stream, the selected one as a
// second; the icon document adds the attribute chunk.
#include "failures.h"

#include <bitloom/encode.h>
#include <bitloom/limits.h>

#include <png.h>

#include <csetjmp>

namespace bitloom {
namespace {

// Encodes RGBA pictures as PNG streams in memory through libpng. EncodePngStreams checks the
// normal picture's size and calls PngStream for each picture; PngStream owns the output, the row
// pointers and the libpng structs, and WritePng drives the library. libpng passes finished bytes
// to OnWrite, which appends them to the output, while an error jumps from OnError back into
// WritePng, which then returns false.
void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// OnWrite appends straight to the vector, so nothing is left to flush.
void OnFlush(png_structp) {}
// libpng requires that its error handler not return; the jump makes setjmp in WritePng yield 1.
void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// libpng's part, with nothing that has a destructor across its setjmp.
bool WritePng(png_structp png, png_infop info, const RgbaImage& image,
              std::vector<std::uint8_t>* out, std::vector<png_bytep>* rows) {
    // Must precede the other libpng calls here, since an error in them jumps back to this point.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, OnWrite, OnFlush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    return true;
}

Result<std::vector<std::uint8_t>> PngStream(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows;
    // libpng's row type is not const, but writing without transforms only reads the rows. The
    // pointers refer into `image`, which must stay unchanged until WritePng returns.
    for (int y = 0; y < image.height; ++y) rows.push_back(const_cast<png_bytep>(image.Pixel(0, y)));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Covers both failures: a null `png` is ignored, and a struct made without its info is
        // freed.
        png_destroy_write_struct(&png, nullptr);
        return Error{ErrorCode::OutOfMemory, "Out of memory writing the PNG icon."};
    }
    const bool ok = WritePng(png, info, image, &out, &rows);
    // Runs after success and failure alike, before `ok` is examined.
    png_destroy_write_struct(&png, &info);
    if (!ok) return detail::LibraryFailed("Writing the PNG icon failed.");
    return out;
}

}  // namespace

Result<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> EncodePngStreams(
    const RgbaImage& normal, const RgbaImage* selected) {
    // The checks below 1 come first, so a negative side never reaches the unsigned casts.
    if (normal.width < 1 || normal.height < 1 || std::uint32_t(normal.width) > kMaxPngIconSide ||
        std::uint32_t(normal.height) > kMaxPngIconSide) {
        return detail::PastLimit("A PNG icon is at most " + std::to_string(kMaxPngIconSide) +
                                 " pixels a side; this picture has " +
                                 std::to_string(normal.width) + " by " +
                                 std::to_string(normal.height) + ".");
    }
    std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> streams;
    Result<std::vector<std::uint8_t>> first = PngStream(normal);
    if (!first) return first.error();
    streams.first = std::move(first).value();
    // Readers ignore a second picture of another size, so such a picture is not written.
    if (selected && selected->width == normal.width && selected->height == normal.height) {
        Result<std::vector<std::uint8_t>> second = PngStream(*selected);
        // A failure here discards the finished first stream too; without a matching selected
        // picture, `second` simply stays empty.
        if (!second) return second.error();
        streams.second = std::move(second).value();
    }
    return streams;
}

}  // namespace bitloom
