/*
 * Converts single pixels between straight colour and the stored blend over white, in integer
 * arithmetic only.
 */
#include <bitloom/alpha.h>

#include <algorithm>

namespace bitloom {

void StoreOverWhite(std::uint8_t* pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                    std::uint8_t alpha) {
    // colour x alpha + white x (1 - alpha), rounded to the nearest value.
    const auto over = [alpha](std::uint8_t c) {
        // Adding 127 before dividing rounds to nearest: colour 200 at alpha 128 gives 58112 / 255
        // = 227. The quotient never exceeds 255.
        return std::uint8_t((unsigned(c) * alpha + 255u * (255u - alpha) + 127u) / 255u);
    };
    pixel[0] = over(blue);
    pixel[1] = over(green);
    pixel[2] = over(red);
    pixel[3] = alpha;
}

std::array<std::uint8_t, 4> StraightRgba(const Bitmap& bitmap, int x, int y) {
    // Line does not check its index, so x and y must lie inside the picture.
    return StraightRgba(bitmap.Line(y) + 4 * std::size_t(x), bitmap.HasAlpha());
}

std::array<std::uint8_t, 4> StraightRgba(const std::uint8_t* pixel, bool hasAlpha) {
    if (!hasAlpha) return {pixel[2], pixel[1], pixel[0], 255};
    const unsigned alpha = pixel[3];
    // Must come before the division by alpha below.
    if (alpha == 0) return {255, 255, 255, 0};
    // Undoes StoreOverWhite: c = (shown - 255 x (1 - alpha)) / alpha, rounded and clamped.
    const auto back = [alpha](std::uint8_t shown) {
        // Shown 227 at alpha 128 gives 25564 / 128 = 199, one off the original 200. A shown value
        // below 255 - alpha turns negative, hence the signed arithmetic and the clamp.
        const int value = (255 * (int(shown) - 255 + int(alpha)) + int(alpha) / 2) / int(alpha);
        return std::uint8_t(std::clamp(value, 0, 255));
    };
    return {back(pixel[2]), back(pixel[1]), back(pixel[0]), std::uint8_t(alpha)};
}

}  // namespace bitloom
