#include "picture_fill.h"

#include <bitloom/alpha.h>

#include <cstring>

namespace bitloom {

void FillBitmap(const RgbaPicture& picture, Bitmap& bitmap) {
    bitmap.Create(picture.width, picture.height, picture.marksTransparency);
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
    to.Create(from.Width(), from.Height(), from.HasAlpha());
    for (int y = 0; y < from.Height(); ++y)
        std::memcpy(to.Line(y), from.Line(y), from.BytesPerLine());
}

}  // namespace bitloom
