// What a picture area shows, as pixels: the picture at a scale, nearest neighbour so every
// picture pixel stays a sharp square, over the background in its top left corner (moved by
// the pan offset), the background around it. No Windows calls, so it is checked anywhere.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/viewer_view.h>

#include <cstdint>
#include <vector>

namespace bitloom {

// Rows top first, each pixel 0xAARRGGBB with AA = 0xFF: a 32-bit DIB that a system drawing
// by the fourth byte (Wine does) shows opaque.
std::vector<std::uint32_t> AreaPixels(const Bitmap& bitmap, double scale, Background background,
                                      int areaWidth, int areaHeight, PanOffset offset);

}  // namespace bitloom
