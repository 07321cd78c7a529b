// Fuzz entry point for one writer, chosen when building (BITLOOM_FUZZ_FORMAT_bmp, _jpeg,
// _png or _tiff): a picture whose size and pixels come from the input goes through
// MakeEncoder(format)->Encode. Besides the sanitizers' checks it stops when the writer
// refuses a picture it must take, takes an empty one the format cannot hold, writes a file
// that does not read back as the picture (exactly, for the lossless formats), or lets the
// fourth pixel byte, which nothing may read, change the file.
//
// Input: bytes 0-1 and 2-3 give width and height (big-endian, modulo 65, so 0 to 64);
// the rest are the pixels, four bytes each (blue, green, red, unused), repeated as often
// as the picture needs.
#include <bitloom/export.h>

#include "image_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

#if defined(BITLOOM_FUZZ_FORMAT_bmp)
constexpr bitloom::ImageFormat kFormat = bitloom::ImageFormat::Bmp;
constexpr bool kLossless = true;
constexpr bool kHoldsEmptyPicture = true;
auto* const ReadBack = bitloom::fuzz::ReadBmp;
#elif defined(BITLOOM_FUZZ_FORMAT_jpeg)
constexpr bitloom::ImageFormat kFormat = bitloom::ImageFormat::Jpeg;
constexpr bool kLossless = false;
constexpr bool kHoldsEmptyPicture = false;
auto* const ReadBack = bitloom::fuzz::ReadJpeg;
#elif defined(BITLOOM_FUZZ_FORMAT_png)
constexpr bitloom::ImageFormat kFormat = bitloom::ImageFormat::Png;
constexpr bool kLossless = true;
constexpr bool kHoldsEmptyPicture = false;
auto* const ReadBack = bitloom::fuzz::ReadPng;
#elif defined(BITLOOM_FUZZ_FORMAT_tiff)
constexpr bitloom::ImageFormat kFormat = bitloom::ImageFormat::Tiff;
constexpr bool kLossless = true;
constexpr bool kHoldsEmptyPicture = false;
auto* const ReadBack = bitloom::fuzz::ReadTiff;
#else
#error "define one of BITLOOM_FUZZ_FORMAT_bmp, _jpeg, _png, _tiff"
#endif

// Sides 0 to 64: every branch of the writers is reached well below that (rows with and
// without padding, more colours than a palette holds, JPEG blocks cut at both edges, more
// output than one buffer of the JPEG writer), and a picture of 64 by 64 costs the sanitizer
// build a sixteenth of one of 256 by 256.
constexpr int kSideLimit = 65;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_encode: %s\n", what);
    std::abort();
}

int Side(std::span<const std::uint8_t> bytes, std::size_t at) {
    const unsigned hi = at < bytes.size() ? bytes[at] : 0;
    const unsigned lo = at + 1 < bytes.size() ? bytes[at + 1] : 0;
    return int(((hi << 8) | lo) % kSideLimit);
}

// Fills the picture from the input's pixel bytes, over and over; zero without any.
void FillPicture(bitloom::Bitmap& bitmap, std::span<const std::uint8_t> pixels,
                 std::uint8_t fourthByteMask) {
    std::size_t at = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* line = bitmap.Line(y);
        for (std::size_t i = 0; i < bitmap.BytesPerLine(); ++i) {
            std::uint8_t value = pixels.empty() ? 0 : pixels[at];
            if (!pixels.empty()) at = (at + 1) % pixels.size();
            if (i % 4 == 3) value ^= fourthByteMask;
            line[i] = value;
        }
    }
}

// Encodes; an ImageError comes back as an empty result with its code.
std::vector<std::uint8_t> Encode(const bitloom::Bitmap& bitmap, int& errorCode) {
    errorCode = 0;
    try {
        return bitloom::MakeEncoder(kFormat)->Encode(bitmap);
    } catch (const bitloom::ImageError& error) {
        errorCode = error.Code();
        return {};
    }
}

void CheckReadBack(const bitloom::Bitmap& bitmap, std::span<const std::uint8_t> file) {
    const auto image = ReadBack(file);
    if (!image) Fail("the file does not read back");
    if (image->width != bitmap.Width() || image->height != bitmap.Height()) {
        Fail("the file's size differs from the picture's");
    }
    if (!kLossless) return;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* pixel = bitmap.Line(y);
        const std::uint8_t* rgb =
            image->rgb.data() + std::size_t(y) * std::size_t(image->width) * 3;
        for (int x = 0; x < bitmap.Width(); ++x, pixel += 4, rgb += 3) {
            if (rgb[0] != pixel[2] || rgb[1] != pixel[1] || rgb[2] != pixel[0]) {
                Fail("a pixel reads back with another colour");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const int width = Side(bytes, 0);
    const int height = Side(bytes, 2);
    const std::span<const std::uint8_t> pixels =
        bytes.size() > 4 ? bytes.subspan(4) : bytes.subspan(0, 0);

    bitloom::Bitmap bitmap;
    bitmap.Create(width, height);
    FillPicture(bitmap, pixels, 0x00);
    int errorCode = 0;
    const std::vector<std::uint8_t> file = Encode(bitmap, errorCode);

    if (bitmap.Empty() && !kHoldsEmptyPicture) {
        if (errorCode != bitloom::kErrorEmptyPicture) Fail("an empty picture was not refused");
        return 0;
    }
    if (errorCode != 0) Fail("the writer refused a picture it must take");
    CheckReadBack(bitmap, file);

    // The same picture with every fourth byte changed must give the same file.
    FillPicture(bitmap, pixels, 0xFF);
    const std::vector<std::uint8_t> again = Encode(bitmap, errorCode);
    if (errorCode != 0 || again != file) Fail("the unused fourth pixel byte changed the file");
    return 0;
}
