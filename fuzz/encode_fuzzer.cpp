// Fuzz entry point for one writer, chosen when building (BITLOOM_FUZZ_FORMAT_bmp, _jpeg,
// _png or _tiff): a picture whose size and pixels come from the input goes through the
// writer. Besides the sanitizers' checks it stops when the writer refuses a picture it must
// take, takes an empty one the format cannot hold, writes a file that does not read back as
// the picture (exactly, for the lossless formats), or, for a picture without alpha, lets the
// fourth pixel byte, which nothing may read, change the file.
//
// Input: bytes 1 and 3 give width and height (modulo 65, so 0 to 64). Bit 0 of byte 2 gives
// the picture alpha. For PNG, bits 1 and 2 of byte 2 keep the alpha and choose the compact
// layout (as the thumbnailer and the converter write), and byte 0 the enlargement (1 to 3
// times, as the converter's --scale writes it; an enlarged picture has sides of 0 to 16).
// The rest are the pixels, four bytes each (blue, green, red, and unused or alpha),
// repeated as often as the picture needs.
#include <bitloom/alpha.h>
#include <bitloom/export.h>

#include "image_check.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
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
constexpr int kEnlargedSideLimit = 17;  // 0 to 16 before the enlargement

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_encode: %s\n", what);
    std::abort();
}

std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return at < bytes.size() ? bytes[at] : 0;
}

// What the input asks the writer for.
struct Job {
    int width = 0;
    int height = 0;
    bool alpha = false;
    int factor = 1;
    bitloom::PngOptions png;
};

Job JobFor(std::span<const std::uint8_t> bytes) {
    Job job;
    job.width = ByteAt(bytes, 1) % kSideLimit;
    job.height = ByteAt(bytes, 3) % kSideLimit;
    const std::uint8_t choices = ByteAt(bytes, 2);
    job.alpha = (choices & 1u) != 0;
    if constexpr (kFormat == bitloom::ImageFormat::Png) {
        job.png.alpha = (choices & 2u) != 0 ? bitloom::PngAlpha::Keep : bitloom::PngAlpha::Drop;
        job.png.layout =
            (choices & 4u) != 0 ? bitloom::PngLayout::Compact : bitloom::PngLayout::AsSaved;
        job.factor = 1 + ByteAt(bytes, 0) % 3;
        // Enlarged rows take the same branches at any size.
        if (job.factor > 1) {
            job.width %= kEnlargedSideLimit;
            job.height %= kEnlargedSideLimit;
        }
    }
    return job;
}

std::unique_ptr<bitloom::Encoder> MakeWriter(const Job& job) {
    if constexpr (kFormat == bitloom::ImageFormat::Png) {
        return std::make_unique<bitloom::PngEncoder>(job.png);
    } else {
        return std::move(bitloom::MakeEncoder(kFormat).value());
    }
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

// Encodes; a failure comes back as an empty result with its code.
std::vector<std::uint8_t> Encode(const Job& job, const bitloom::Bitmap& bitmap,
                                 std::optional<bitloom::ErrorCode>& errorCode) {
    errorCode.reset();
    const std::unique_ptr<bitloom::Encoder> writer = MakeWriter(job);
    bitloom::Result<bitloom::EncodedFile> encoded =
        job.factor == 1 ? writer->Encode(bitmap) : writer->EncodeEnlarged(bitmap, job.factor);
    if (encoded) return std::move(*encoded);
    errorCode = encoded.error().code;
    return {};
}

// The colour and alpha the file must hold for a pixel: the colour as shown over white, or
// with the alpha kept, the straight colour and alpha.
std::array<std::uint8_t, 4> Expected(const Job& job, const std::uint8_t* pixel) {
    if (job.alpha && job.png.alpha == bitloom::PngAlpha::Keep) {
        return bitloom::StraightRgba(pixel, true);
    }
    return {pixel[2], pixel[1], pixel[0], 255};
}

void CheckReadBack(const Job& job, const bitloom::Bitmap& bitmap,
                   std::span<const std::uint8_t> file) {
    const auto image = ReadBack(file);
    if (!image) Fail("the file does not read back");
    if (image->width != bitmap.Width() * job.factor ||
        image->height != bitmap.Height() * job.factor) {
        Fail("the file's size differs from the picture's");
    }
    if (!kLossless) return;
    for (int y = 0; y < image->height; ++y) {
        const std::uint8_t* line = bitmap.Line(y / job.factor);
        for (int x = 0; x < image->width; ++x) {
            const std::size_t at = std::size_t(y) * std::size_t(image->width) + std::size_t(x);
            const std::array<std::uint8_t, 4> want = Expected(job, line + 4 * (x / job.factor));
            if (std::memcmp(&image->rgb[3 * at], want.data(), 3) != 0) {
                Fail("a pixel reads back with another colour");
            }
            if (!image->alpha.empty() && image->alpha[at] != want[3]) {
                Fail("a pixel reads back with another alpha");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const Job job = JobFor(bytes);
    const std::span<const std::uint8_t> pixels =
        bytes.size() > 4 ? bytes.subspan(4) : bytes.subspan(0, 0);

    bitloom::Bitmap bitmap;
    bitmap.Create(job.width, job.height, job.alpha);
    FillPicture(bitmap, pixels, 0x00);
    std::optional<bitloom::ErrorCode> errorCode;
    const std::vector<std::uint8_t> file = Encode(job, bitmap, errorCode);

    if (bitmap.Empty() && !kHoldsEmptyPicture) {
        if (errorCode != bitloom::ErrorCode::Refused) Fail("an empty picture was not refused");
        return 0;
    }
    if (errorCode) Fail("the writer refused a picture it must take");
    CheckReadBack(job, bitmap, file);

    // Without alpha, the same picture with every fourth byte changed must give the same file.
    if (job.alpha) return 0;
    FillPicture(bitmap, pixels, 0xFF);
    const std::vector<std::uint8_t> again = Encode(job, bitmap, errorCode);
    if (errorCode || again != file) Fail("the unused fourth pixel byte changed the file");
    return 0;
}
