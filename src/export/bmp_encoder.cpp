// BMP writer: a 24-bit, bottom-up Windows bitmap file, made byte by byte.
#include <bitloom/export.h>

#include <cstdint>
#include <limits>

namespace bitloom {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kPixelDataOffset = kFileHeaderSize + kInfoHeaderSize;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

void PutS32(std::vector<std::uint8_t>& out, std::int32_t value) {
    PutU32(out, static_cast<std::uint32_t>(value));
}

}  // namespace

Result<EncodedFile> BmpEncoder::Encode(const Bitmap& bitmap) {
    const std::uint64_t width = static_cast<std::uint64_t>(bitmap.Width());
    const std::uint64_t height = static_cast<std::uint64_t>(bitmap.Height());
    // Each row of 3-byte pixels is padded with zeros to a multiple of 4 bytes.
    const std::uint64_t padding = (4 - (3 * width) % 4) % 4;
    const std::uint64_t rowSize = 3 * width + padding;
    const std::uint64_t fileSize = kPixelDataOffset + height * rowSize;
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) {
        return Error{ErrorCode::TooLarge, "The picture is too large for a BMP file."};
    }

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(fileSize));

    // BITMAPFILEHEADER
    out.push_back('B');  // bfType: "BM"
    out.push_back('M');
    PutU32(out, static_cast<std::uint32_t>(fileSize));  // bfSize: the whole file
    PutU16(out, 0);                                     // bfReserved1
    PutU16(out, 0);                                     // bfReserved2
    PutU32(out, kPixelDataOffset);                      // bfOffBits: pixels follow the headers

    // BITMAPINFOHEADER
    PutU32(out, kInfoHeaderSize);                    // biSize
    PutS32(out, static_cast<std::int32_t>(width));   // biWidth
    PutS32(out, static_cast<std::int32_t>(height));  // biHeight: positive, rows bottom-up
    PutU16(out, 1);                                  // biPlanes
    PutU16(out, 24);                                 // biBitCount
    PutU32(out, 0);                                  // biCompression: BI_RGB
    PutU32(out, 0);                                  // biSizeImage: may be 0 for BI_RGB
    PutU32(out, 0);                                  // biXPelsPerMeter: no resolution
    PutU32(out, 0);                                  // biYPelsPerMeter: no resolution
    PutU32(out, 0);                                  // biClrUsed: no colour table
    PutU32(out, 0);                                  // biClrImportant

    // Pixel rows from the bottom row up; blue, green, red per pixel, then the padding.
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        const std::uint8_t* pixel = bitmap.Line(y);
        for (int x = 0; x < bitmap.Width(); ++x, pixel += 4) {
            out.insert(out.end(), pixel, pixel + 3);
        }
        out.insert(out.end(), static_cast<std::size_t>(padding), std::uint8_t{0});
    }
    return out;
}

}  // namespace bitloom
