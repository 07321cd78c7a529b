// PNG writer through libpng: 8-bit truecolour rows, with or without alpha, stored without
// compression.
#include <bitloom/alpha.h>
#include <bitloom/export.h>

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>

#include "encoder_support.h"

namespace bitloom {
namespace {

// What libpng's callbacks reach through their user pointers.
struct PngOutput {
    std::vector<std::uint8_t>* bytes;
    char message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
    detail::CopyMessage(output->message, message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {
    // Warnings are of no use to the person saving the picture.
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    if (!detail::AppendBytes(*output->bytes, data, length)) {
        png_error(png, "Out of memory writing the PNG data");
    }
}

void OnPngFlush(png_structp) {
    // The bytes stay in memory until the whole file is made.
}

// The picture as libpng gets it. Truecolour rows go straight from the picture's lines;
// rows with alpha are made one at a time into rowBuffer (4 x width bytes, owned by the
// caller so that a long jump out of WritePng leaks nothing).
struct PngPicture {
    const Bitmap& bitmap;
    bool withAlpha;
    std::uint8_t* rowBuffer;
};

// One row of straight red, green, blue and alpha, undoing the drawing over white.
void FillStraightRow(const Bitmap& bitmap, int y, std::uint8_t* row) noexcept {
    for (int x = 0; x < bitmap.Width(); ++x, row += 4) {
        const std::array<std::uint8_t, 4> rgba = StraightRgba(bitmap, x, y);
        std::copy(rgba.begin(), rgba.end(), row);
    }
}

// Runs every libpng call of one file. libpng reports an error by a long jump back to the
// setjmp here, so this function and the callbacks hold no object with a destructor, and
// everything that must be released lives with the caller. Returns false after an error;
// the text is then in the output's message.
bool WritePng(png_structp png, png_infop info, PngOutput& output, const PngPicture& picture) {
    if (setjmp(png_jmpbuf(png))) return false;

    const Bitmap& bitmap = picture.bitmap;
    png_set_write_fn(png, &output, OnPngWrite, OnPngFlush);
    // Stored deflate blocks: the picture data stays readable as it is.
    png_set_compression_level(png, 0);

    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
                 static_cast<png_uint_32>(bitmap.Height()), 8,
                 picture.withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significantBits{};
    significantBits.red = 8;
    significantBits.green = 8;
    significantBits.blue = 8;
    if (picture.withAlpha) significantBits.alpha = 8;
    png_set_sBIT(png, info, &significantBits);
    // The picture carries no resolution: an aspect ratio of 0 by 0 without a unit.
    png_set_pHYs(png, info, 0, 0, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);

    if (picture.withAlpha) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            FillStraightRow(bitmap, y, picture.rowBuffer);
            png_write_row(png, picture.rowBuffer);
        }
    } else {
        // The rows hold blue, green, red and an unused byte: drop the fourth byte and swap
        // the order, so the rows go to libpng straight from the picture.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_set_bgr(png);
        // libpng copies each row before transforming it, so the picture is only read.
        png_write_image(png, const_cast<png_bytepp>(bitmap.LineArray()));
    }
    png_write_end(png, info);
    return true;
}

// Releases libpng's structures on every way out of Encode.
class PngWriteStructs {
public:
    PngWriteStructs(png_structp png, png_infop info) : png_(png), info_(info) {}
    PngWriteStructs(const PngWriteStructs&) = delete;
    PngWriteStructs& operator=(const PngWriteStructs&) = delete;
    ~PngWriteStructs() { png_destroy_write_struct(&png_, info_ != nullptr ? &info_ : nullptr); }

private:
    png_structp png_;
    png_infop info_;
};

}  // namespace

std::vector<std::uint8_t> PngEncoder::Encode(const Bitmap& bitmap) {
    detail::RefuseEmptyPicture(bitmap, "PNG");

    const bool withAlpha = alpha_ == PngAlpha::Keep && bitmap.HasAlpha();
    std::vector<std::uint8_t> rowBuffer(withAlpha ? bitmap.BytesPerLine() : 0);
    const PngPicture picture{bitmap, withAlpha, rowBuffer.data()};

    std::vector<std::uint8_t> bytes;
    PngOutput output{&bytes, {}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, OnPngError, OnPngWarning);
    if (png == nullptr) {
        throw ImageError(kErrorOutOfMemory, "Out of memory starting the PNG writer.");
    }
    png_infop info = png_create_info_struct(png);
    const PngWriteStructs release(png, info);
    if (info == nullptr) {
        throw ImageError(kErrorOutOfMemory, "Out of memory starting the PNG writer.");
    }

    if (!WritePng(png, info, output, picture)) throw ImageError(kErrorEncoding, output.message);
    return bytes;
}

}  // namespace bitloom
