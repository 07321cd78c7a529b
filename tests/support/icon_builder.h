// Builds icon files byte by byte for tests, so each fixture shows exactly the fault it is about.
#pragma once

#include <bitloom/icon.h>

#include "recording_owner.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bitloom::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutBE16(Bytes& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}
inline void PutBE32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}
inline void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// The 78-byte icon header with the fields the reader looks at.
struct HeaderFields {
    std::uint16_t magic = 0xE310;
    std::uint16_t version = 1;
    std::uint32_t gadgetRender = 0x1000;
    std::uint32_t selectRender = 0;
    std::uint8_t type = 3;  // a project icon
    std::uint32_t defaultTool = 0;
    std::uint32_t toolTypes = 0;
    std::uint32_t drawerData = 0;
    std::uint32_t userData = 0;  // its low byte 1: a drawer carries a second drawer block
    std::uint32_t toolWindow = 0;
};

inline Bytes IconHeader(const HeaderFields& f = {}) {
    Bytes h(78, 0);
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        h[at] = std::uint8_t(v >> 8);
        h[at + 1] = std::uint8_t(v);
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
    };
    put16(0, f.magic);
    put16(2, f.version);
    put32(22, f.gadgetRender);
    put32(26, f.selectRender);
    h[48] = f.type;
    put32(50, f.defaultTool);
    put32(54, f.toolTypes);
    put32(66, f.drawerData);
    put32(44, f.userData);
    put32(70, f.toolWindow);
    return h;
}

// A 20-byte image header.
inline Bytes ImageHeader(std::uint16_t width, std::uint16_t height, std::uint16_t depth,
                         std::uint8_t planePick, std::uint8_t planeOnOff = 0) {
    Bytes h;
    // Reserved up front: GCC 12 warns wrongly about growing a 2-byte vector here at -O2.
    h.reserve(20);
    PutBE16(h, 0);
    PutBE16(h, 0);
    PutBE16(h, width);
    PutBE16(h, height);
    PutBE16(h, depth);
    PutBE32(h, 0x2000);
    h.push_back(planePick);
    h.push_back(planeOnOff);
    PutBE32(h, 0);
    return h;
}

// Row bytes of one plane row: whole 16-bit words.
inline std::size_t RowBytes(int width) {
    return std::size_t((width + 15) / 16) * 2;
}

// An image record whose stored planes hold the bits given by pixel(x, y) (a palette index).
template <typename PixelFn>
Bytes ImageRecord(int width, int height, int depth, std::uint8_t planePick, PixelFn pixel,
                  std::uint8_t planeOnOff = 0) {
    Bytes out = ImageHeader(std::uint16_t(width), std::uint16_t(height), std::uint16_t(depth),
                            planePick, planeOnOff);
    for (int p = 0; p < depth && p < 8; ++p) {
        if (!(planePick & (1 << p))) continue;
        for (int y = 0; y < height; ++y) {
            Bytes row(RowBytes(width), 0);
            for (int x = 0; x < width; ++x) {
                if (pixel(x, y) & (1 << p))
                    row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
            }
            Append(out, row);
        }
    }
    return out;
}

// A one-colour image (every pixel index `index`), two planes.
inline Bytes SolidImage(int width, int height, int index) {
    return ImageRecord(width, height, 2, 3, [index](int, int) { return index; });
}

// A string record: the 32-bit length (text plus its closing zero), then the bytes.
inline Bytes StringRecord(const std::string& text) {
    Bytes out;
    PutBE32(out, std::uint32_t(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}

// The tooltype array: the pointer array size, then one string record per tooltype.
inline Bytes ToolTypes(const std::vector<std::string>& lines) {
    Bytes out;
    PutBE32(out, std::uint32_t((lines.size() + 1) * 4));
    for (const auto& line : lines) Append(out, StringRecord(line));
    return out;
}

// A whole icon: header, images, optional default tool, tooltypes.
struct IconParts {
    HeaderFields header;
    Bytes drawer;  // 56 bytes when the header's drawer reference is set
    Bytes unselected = SolidImage(4, 2, 1);
    Bytes selected;
    std::string defaultTool;
    bool hasDefaultTool = false;
    std::vector<std::string> toolTypes;
    bool hasToolTypes = true;
};

inline Bytes BuildIcon(IconParts parts) {
    if (!parts.selected.empty()) parts.header.selectRender = 0x3000;
    if (parts.hasDefaultTool) parts.header.defaultTool = 0x4000;
    if (parts.hasToolTypes) parts.header.toolTypes = 0x5000;
    if (!parts.drawer.empty()) parts.header.drawerData = 0x6000;
    Bytes out = IconHeader(parts.header);
    Append(out, parts.drawer);
    Append(out, parts.unselected);
    Append(out, parts.selected);
    if (parts.hasDefaultTool) Append(out, StringRecord(parts.defaultTool));
    if (parts.hasToolTypes) Append(out, ToolTypes(parts.toolTypes));
    return out;
}

}  // namespace bitloom::testing
