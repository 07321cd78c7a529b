// Classic icons whose pictures have extreme shapes, built from bytes: a side of 0, a single
// pixel, one row or one column, the longest row and column a header can claim within the
// picture limit of the desktop's hosts, the largest picture they read and one just beyond it.
// Depth 0 with a plane picked stores no plane data, so every pixel is colour 0: the
// transparency fill and the backfill highlight visit every pixel of such a picture. Each shape
// comes as the normal picture, as the selected one after a small normal picture, and with the
// two ways Workbench highlights an icon without a selected picture.
#pragma once

#include "icon_builder.h"

#include <bitloom/limits.h>

#include <string>
#include <vector>

namespace bitloom::testing {

struct ShapedIcon {
    std::string name;
    Bytes bytes;
};

struct PictureShape {
    const char* name;
    int width;
    int height;
};

// The shapes, smallest first. The last two are the largest picture the hosts read and that
// picture one column wider.
inline std::vector<PictureShape> ExtremePictureShapes() {
    return {{"40x0", 40, 0},
            {"0x40", 0, 40},
            {"0x0", 0, 0},
            {"1x1", 1, 1},
            {"1x300", 1, 300},
            {"300x1", 300, 1},
            {"65535x16", 65535, 16},
            {"16x65535", 16, 65535},
            {"1024x1024", 1024, 1024},
            {"1025x1024", 1025, 1024}};
}

// The classic icon header with the gadget flags' highlight bits set (0 complement,
// 1 backfill).
inline Bytes HeaderWithHighlight(HeaderFields fields, std::uint8_t highlight) {
    Bytes header = IconHeader(fields);
    header[17] = std::uint8_t((header[17] & ~3u) | highlight);
    return header;
}

inline std::vector<ShapedIcon> ExtremeShapeIcons() {
    std::vector<ShapedIcon> icons;
    for (const PictureShape& shape : ExtremePictureShapes()) {
        const Bytes picture =
            ImageHeader(std::uint16_t(shape.width), std::uint16_t(shape.height), 0, 1);
        for (std::uint8_t highlight : {0, 1}) {
            Bytes normal = HeaderWithHighlight({}, highlight);
            Append(normal, picture);
            icons.push_back(
                {std::string(shape.name) + (highlight ? "-backfill" : "-complement"), normal});
        }
        Bytes selected = IconHeader({.selectRender = 0x3000});
        Append(selected, SolidImage(4, 2, 1));
        Append(selected, picture);
        icons.push_back({std::string("selected-") + shape.name, selected});
        // Two planes and a drawing: colour 0 inside and around it, where the shape has room.
        if (std::uint64_t(shape.width) * std::uint64_t(shape.height) <= 300 * 300) {
            Bytes drawn = HeaderWithHighlight({}, 1);
            Append(drawn, ImageRecord(shape.width, shape.height, 2, 3, [](int x, int y) {
                       return (x % 3 == 1 && y % 3 == 1) ? 0 : (x + y) % 4;
                   }));
            icons.push_back({std::string("drawn-") + shape.name, drawn});
        }
    }
    return icons;
}

// A classic icon of 210 bytes whose normal picture is 40 by 0 pixels (two planes, no rows)
// and whose selected picture is 16 by 23: drawing colour 0 transparent once read outside the
// empty picture.
inline Bytes ZeroHeightPictureIcon() {
    Bytes bytes = IconHeader({.selectRender = 0x3000});
    Append(bytes, ImageHeader(40, 0, 2, 3));
    Append(bytes, SolidImage(16, 23, 2));
    return bytes;
}

// A classic icon of 98 bytes whose normal picture claims width by height pixels of depth 0:
// no plane data, every pixel colour 0.
inline Bytes HugeClaimIcon(std::uint16_t width, std::uint16_t height) {
    Bytes bytes = IconHeader({});
    Append(bytes, ImageHeader(width, height, 0, 1));
    return bytes;
}

}  // namespace bitloom::testing
