#include "area_pixels.h"

#include <bitloom/alpha.h>
#include <bitloom/icon.h>

#include <algorithm>
#include <cmath>

namespace bitloom {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::uint32_t Opaque(Rgb colour) {
    return kOpaque | (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) |
           colour.blue;
}

std::uint32_t BackgroundAt(Background background, int x, int y) {
    const bool darkSquare = background == Background::Checkerboard &&
                            ((x / kCheckerSquare) + (y / kCheckerSquare)) % 2 == 1;
    return Opaque(darkSquare ? kCheckerDark : BackgroundColour(background));
}

std::uint32_t Over(const std::array<std::uint8_t, 4>& rgba, std::uint32_t under) {
    const unsigned alpha = rgba[3];
    const auto mix = [&](unsigned top, unsigned shift) {
        const unsigned bottom = (under >> shift) & 0xFF;
        return (top * alpha + bottom * (255 - alpha) + 127) / 255;
    };
    return Opaque(Rgb{std::uint8_t(mix(rgba[0], 16)), std::uint8_t(mix(rgba[1], 8)),
                      std::uint8_t(mix(rgba[2], 0))});
}

}  // namespace

std::vector<std::uint32_t> AreaPixels(const Bitmap& bitmap, double scale, Background background,
                                      int areaWidth, int areaHeight, PanOffset offset) {
    const int width = std::max(areaWidth, 0);
    const int height = std::max(areaHeight, 0);
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    const bool hasPicture = !bitmap.Empty() && scale > 0;
    const int shownWidth = hasPicture ? ShownSide(bitmap.Width(), scale) : 0;
    const int shownHeight = hasPicture ? ShownSide(bitmap.Height(), scale) : 0;
    // Never past the picture's far edges, whatever offset is asked.
    offset = Panned(offset, 0, 0, PanLimit(shownWidth, shownHeight, width, height));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
        const int shownY = y + offset.y;
        const int sourceY = std::min(int(shownY / scale), bitmap.Height() - 1);
        for (int x = 0; x < width; ++x) {
            const int shownX = x + offset.x;
            // The checkerboard moves with the picture, so its squares stay under the same
            // pixels.
            const std::uint32_t under = BackgroundAt(background, shownX, shownY);
            if (shownX >= shownWidth || shownY >= shownHeight) {
                row[x] = under;
                continue;
            }
            const int sourceX = std::min(int(shownX / scale), bitmap.Width() - 1);
            row[x] = Over(StraightRgba(bitmap, sourceX, sourceY), under);
        }
    }
    return pixels;
}

}  // namespace bitloom
