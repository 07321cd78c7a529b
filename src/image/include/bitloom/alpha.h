// Pictures with alpha in the 32-bit bitmap: each pixel keeps its colour as drawn over a white
// window in bytes 0 to 2 and its alpha in byte 3, so a writer that drops alpha shows what the
// window shows, and one that keeps it can recover the straight colours.
#pragma once

#include <bitloom/bitmap.h>

#include <array>
#include <cstdint>

namespace bitloom {

// Writes one pixel of a picture with alpha: the colour drawn over white, then the alpha.
void StoreOverWhite(std::uint8_t* pixel, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                    std::uint8_t alpha);
// The colour and alpha of a pixel of a picture with alpha, in the order red, green, blue,
// alpha, as they were before StoreOverWhite (exact for alpha 0 and 255; within rounding
// otherwise). A fully transparent pixel gives white. For a picture without alpha, alpha 255.
std::array<std::uint8_t, 4> StraightRgba(const Bitmap& bitmap, int x, int y);
// The same for one pixel's four bytes, of a picture that has alpha or not.
std::array<std::uint8_t, 4> StraightRgba(const std::uint8_t* pixel, bool hasAlpha);

}  // namespace bitloom
