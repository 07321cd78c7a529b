#include "indexed_picture.h"

#include <algorithm>
#include <cstring>

namespace bitloom::detail {

void DrawIndexed(const IndexedPicture& picture, std::span<const std::uint8_t> palette,
                 bool colour0Transparent, Bitmap& bitmap) {
    // One pixel per possible index, four bytes blue, green, red, alpha, so a pixel is one copy.
    const std::size_t count = palette.size() / 3;
    std::size_t used = 0;
    for (std::uint16_t index : picture.indices) used = std::max<std::size_t>(used, index + 1u);
    std::vector<std::uint32_t> colours(used, 0);
    for (std::size_t i = 0; i < used; ++i) {
        std::uint8_t pixel[4] = {0, 0, 0, std::uint8_t(colour0Transparent ? 255 : 0)};
        if (count > 0) {
            const std::uint8_t* rgb = palette.data() + 3 * (i % count);
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
        }
        if (colour0Transparent && i == 0) pixel[3] = 0;
        std::memcpy(&colours[i], pixel, sizeof pixel);
    }
    bitmap.Create(picture.width, picture.height, colour0Transparent);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint16_t* in =
            picture.indices.data() + std::size_t(y) * std::size_t(picture.width);
        std::uint8_t* out = bitmap.Line(y);
        for (int x = 0; x < picture.width; ++x) std::memcpy(out + 4 * x, &colours[in[x]], 4);
    }
}

}  // namespace bitloom::detail
