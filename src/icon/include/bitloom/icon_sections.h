// What the sections of an icon file hold, as the structure walk finds them and the --info
// report shows them: the planar image header, the second drawer block, the colour icon block
// with its chunks, and the images and attributes of PNG icons.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

// One chunk of the colour icon block: its four-letter id, where its data starts in the file
// and how many data bytes its header announces.
struct IffChunkInfo {
    std::string id;
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

// The FACE chunk: the size shared by every picture of the block.
struct FaceInfo {
    int width = 0;   // 1 to 256
    int height = 0;  // 1 to 256
    std::uint8_t flags = 0;
    bool frameless = false;   // flags bit 0: Workbench draws no frame around the icon
    int aspectX = 0;          // upper four bits of the aspect byte
    int aspectY = 0;          // lower four bits
    int maxPaletteBytes = 0;  // the stored value plus one
};

// The 10-byte header of an IMAG chunk (a palette image).
struct ColourImageInfo {
    std::uint64_t offset = 0;  // of the chunk's data
    std::uint32_t chunkSize = 0;
    bool headerComplete = false;
    std::uint8_t transparentColour = 0;
    int colourCount = 0;  // the stored value plus one
    std::uint8_t flags = 0;
    bool hasTransparentColour = false;  // flags bit 0
    bool hasPalette = false;            // flags bit 1
    std::uint8_t imageFormat = 0;       // 0 uncompressed, 1 run-length encoded
    std::uint8_t paletteFormat = 0;
    std::uint8_t depth = 0;  // bits per pixel in run-length encoded data
    int imageBytes = 0;      // the stored value plus one
    int paletteBytes = 0;    // the stored value plus one
};

// The 10-byte header of an ARGB chunk (a true-colour image with alpha, zlib-compressed). It
// is laid out like an IMAG header; only the format and the data size are used.
struct ArgbImageInfo {
    std::uint64_t offset = 0;  // of the chunk's data
    std::uint32_t chunkSize = 0;
    bool headerComplete = false;
    std::uint8_t format = 0;  // 1: zlib
    int dataBytes = 0;        // compressed bytes, the stored value plus one
};

struct ColourIconInfo {
    std::uint64_t formOffset = 0;
    std::uint32_t formSize = 0;        // as its header gives it, the 8 header bytes not counted
    std::vector<IffChunkInfo> chunks;  // every chunk, in file order
    std::optional<FaceInfo> face;
    std::vector<ColourImageInfo> images;    // IMAG chunks in file order
    std::vector<ArgbImageInfo> argbImages;  // ARGB chunks in file order
    // The first fault of the block's layout in the user's words; empty when it is whole.
    std::string problem;
};

// The second drawer block of drawer icons written since OS 2 (the gadget's user data is 1).
struct DrawerData2Info {
    std::uint32_t flags = 0;
    std::uint16_t viewModes = 0;
};

// --- PNG icons ---

struct PngImageInfo {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// One attribute of the "icOn" chunk: a tag with its number, or with its string (the default
// tool and each tooltype), kept up to its zero and at most kMaxKeptStringBytes.
struct PngIconAttribute {
    std::uint32_t tag = 0;
    std::uint32_t value = 0;
    std::optional<std::string> text;
    bool operator==(const PngIconAttribute&) const = default;
};

struct PngIconInfo {
    std::vector<PngImageInfo> images;  // the normal picture, then the selected one
    // The attributes of the "icOn" chunk, in file order.
    std::vector<PngIconAttribute> attributes;
    std::string problem;  // the first fault of the layout, in the user's words
    std::uint64_t trailingBytes = 0;
};

// What the 20-byte header of one planar image says of its picture.
struct PlanarImageHeader {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t depth = 0;
    std::uint8_t planePick = 0;
    std::uint8_t planeOnOff = 0;
};

}  // namespace bitloom
