#include <bitloom/bitmap.h>

#include <new>

namespace bitloom {

bool Bitmap::SizeAllowed(std::uint64_t width, std::uint64_t height) {
    // Both factors fit in 32 bits, so the product cannot overflow 64 bits.
    if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu) return false;
    return width * height * 4 <= kMaxPixelBytes;
}

void Bitmap::Create(int width, int height, bool alpha) {
    if (width < 0 || height < 0 || !SizeAllowed(std::uint64_t(width), std::uint64_t(height))) {
        throw ImageError(kErrorOutOfMemory, "Out of memory creating bitmap.");
    }
    // Build the new picture aside, so the old one stays whole when memory runs out.
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t*> lines;
    try {
        pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
        lines.resize(std::size_t(height));
    } catch (const std::bad_alloc&) {
        throw ImageError(kErrorOutOfMemory, "Out of memory creating bitmap.");
    }
    const std::size_t stride = std::size_t(width) * 4;
    for (std::size_t y = 0; y < lines.size(); ++y) lines[y] = pixels.data() + y * stride;

    pixels_ = std::move(pixels);
    lines_ = std::move(lines);
    width_ = width;
    height_ = height;
    alpha_ = alpha;
}

}  // namespace bitloom
