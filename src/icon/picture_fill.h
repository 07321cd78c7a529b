// Straight RGBA pictures as the colour icon and PNG decoders produce them, and how they go
// into the shared 32-bit bitmap.
#pragma once

#include <bitloom/bitmap.h>

#include <cstdint>
#include <vector>

namespace bitloom {

// width x height pixels of four bytes: red, green, blue, alpha (not premultiplied).
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    bool marksTransparency = false;  // the picture carries alpha or a transparent colour
};

// Recreates `bitmap` with the picture: colours drawn over white, alpha in byte 3, and the
// alpha flag set when the picture marks transparency.
void FillBitmap(const RgbaPicture& picture, Bitmap& bitmap);
// The picture with every colour complemented (255 - value) and alpha kept: the look of a
// selected icon that has no picture of its own for that state.
RgbaPicture Complemented(const RgbaPicture& picture);
// Recreates `to` as a copy of `from`, alpha flag included.
void CopyPicture(const Bitmap& from, Bitmap& to);

}  // namespace bitloom
