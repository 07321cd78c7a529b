// Palette pictures as the planar and NewIcon decoders find them, kept as indices so they can be
// drawn again: with another palette, colour 0 transparent, or highlighted as Workbench does.
#pragma once

#include <bitloom/bitmap.h>

#include <cstdint>
#include <span>
#include <vector>

namespace bitloom::detail {

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> indices;  // width x height, top row first
    std::vector<std::uint8_t> palette;   // red, green, blue per entry; empty for planar pictures
    int depth = 0;                       // planar: the image's plane count (at most 8)
    bool transparentZero = false;        // NewIcon: its header marks colour 0 transparent
    // Decoded, whatever its size: a picture with a side of 0 is there but has no pixels.
    bool present = false;
    bool Present() const { return present; }
};

// The classic layers of the last load: [0] the normal picture, [1] the selected one.
struct DecodedLayers {
    IndexedPicture planar[2];
    IndexedPicture newIcon[2];
    // The picture the planar or NewIcon decoder made last, until the loading sequence files it.
    IndexedPicture latest;
};

// Recreates `bitmap` with the picture in the given colours (red, green, blue per entry; an index
// at or beyond the count takes the colour of the index modulo the count; no colours: black).
// With colour0Transparent the bitmap gets an alpha channel: alpha 0 where the index is 0 (the
// colour bytes keep that colour, so a writer without alpha shows the picture as before), 255
// elsewhere.
void DrawIndexed(const IndexedPicture& picture, std::span<const std::uint8_t> palette,
                 bool colour0Transparent, Bitmap& bitmap);

}  // namespace bitloom::detail
