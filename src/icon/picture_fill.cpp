#include "picture_fill.h"

#include <bitloom/colour_icon.h>

#include <algorithm>
#include <cstring>

namespace bitloom {

void StoreOverWhite(std::uint8_t* pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                    std::uint8_t alpha) {
    // colour x alpha + white x (1 - alpha), rounded to the nearest value.
    const auto over = [alpha](std::uint8_t c) {
        return std::uint8_t((unsigned(c) * alpha + 255u * (255u - alpha) + 127u) / 255u);
    };
    pixel[0] = over(blue);
    pixel[1] = over(green);
    pixel[2] = over(red);
    pixel[3] = alpha;
}

std::array<std::uint8_t, 4> StraightRgba(const Bitmap& bitmap, int x, int y) {
    const std::uint8_t* pixel = bitmap.Line(y) + 4 * std::size_t(x);
    if (!bitmap.HasAlpha()) return {pixel[2], pixel[1], pixel[0], 255};
    const unsigned alpha = pixel[3];
    if (alpha == 0) return {255, 255, 255, 0};
    // Undoes StoreOverWhite: c = (shown - 255 x (1 - alpha)) / alpha, rounded and clamped.
    const auto back = [alpha](std::uint8_t shown) {
        const int value = (255 * (int(shown) - 255 + int(alpha)) + int(alpha) / 2) / int(alpha);
        return std::uint8_t(std::clamp(value, 0, 255));
    };
    return {back(pixel[2]), back(pixel[1]), back(pixel[0]), std::uint8_t(alpha)};
}

void FillBitmap(const RgbaPicture& picture, Bitmap& bitmap) {
    bitmap.Create(picture.width, picture.height, 32, picture.marksTransparency);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* in =
            picture.rgba.data() + std::size_t(y) * std::size_t(picture.width) * 4;
        std::uint8_t* out = bitmap.Line(y);
        for (int x = 0; x < picture.width; ++x, in += 4, out += 4) {
            StoreOverWhite(out, in[0], in[1], in[2], in[3]);
        }
    }
}

RgbaPicture Complemented(const RgbaPicture& picture) {
    RgbaPicture out = picture;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        out.rgba[i + 0] = std::uint8_t(255 - out.rgba[i + 0]);
        out.rgba[i + 1] = std::uint8_t(255 - out.rgba[i + 1]);
        out.rgba[i + 2] = std::uint8_t(255 - out.rgba[i + 2]);
    }
    return out;
}

void CopyPicture(const Bitmap& from, Bitmap& to) {
    to.Create(from.Width(), from.Height(), 32, from.HasAlpha());
    for (int y = 0; y < from.Height(); ++y)
        std::memcpy(to.Line(y), from.Line(y), from.BytesPerLine());
}

}  // namespace bitloom
