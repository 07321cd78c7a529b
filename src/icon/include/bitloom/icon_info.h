// A look at what is inside an icon file, for people who keep icon collections: what the
// loading sequence reads past or does not keep (icon type, default tool, tooltypes, both
// image headers, the NewIcon headers, the colour icon block, PNG icons). Builds on the full
// structure walk; never decodes a picture and never shows a message.
#pragma once

#include <bitloom/limits.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// The header of one planar image, where it stands, and whether its plane data is all in the file.
struct PlanarImageInfo : PlanarImageHeader {
    std::uint64_t offset = 0;          // of the image header in the file
    std::uint64_t planeDataBytes = 0;  // by the plane rule the structure walk settled on
    bool complete = false;             // all plane data is in the file
};

// The window of a drawer icon, from its drawer block.
struct DrawerInfo {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t currentX = 0;  // scroll position of the drawer's contents
    std::int32_t currentY = 0;
};

// One NewIcon picture ("IM1=" or "IM2=") as its tooltype lines describe it.
struct NewIconInfo {
    std::string prefix;           // "IM1=" or "IM2="
    std::size_t lines = 0;        // tooltypes with the prefix, the header line included
    std::uint64_t dataBytes = 0;  // characters after the prefix, over all those lines
    bool headerComplete = false;  // the header line holds the 9 characters it needs
    int width = 0;                // as the decoder reads the header
    int height = 0;
    int paletteSize = 0;
    bool headerValid = false;  // the decoder accepts it: complete, sides and palette within limits
};

struct IconInfo {
    std::uint64_t fileSize = 0;
    std::optional<PngIconInfo> pngIcon;  // the file is a PNG icon, not a DiskObject
    bool diskObject = false;             // a whole header with the right magic and version
    std::uint16_t magic = 0;             // when the file holds the two bytes
    std::uint16_t version = 0;
    std::uint8_t type = 0;      // the do_Type byte
    std::int32_t currentX = 0;  // the icon's place in its drawer
    std::int32_t currentY = 0;
    std::uint32_t stackSize = 0;

    std::optional<DrawerInfo> drawer;
    std::optional<PlanarImageInfo> unselectedImage;
    std::optional<PlanarImageInfo> selectedImage;
    std::optional<std::string> defaultTool;  // raw bytes up to the first zero
    // Tooltypes in file order, raw bytes up to the first zero, without the NewIcon lines,
    // which are summarised in newIcons.
    std::vector<std::string> toolTypes;
    std::size_t toolTypeCount = 0;      // every tooltype read, NewIcon lines included
    std::vector<NewIconInfo> newIcons;  // "IM1=" then "IM2=", each only when present
    std::optional<std::string> toolWindow;
    std::optional<DrawerData2Info> drawerData2;
    std::optional<ColourIconInfo> colourIcon;
    std::uint64_t trailingBytes = 0;  // after the last section found
    // Where the walk stopped early or what is wrong with the layout, in plain words.
    std::vector<std::string> problems;
};

// The name of a do_Type value: "disk", "drawer", "tool", "project", "garbage", "device",
// "kick", "appicon", or "unknown".
const char* IconTypeName(std::uint8_t type);

// Looks at a whole icon file in memory.
IconInfo InspectIcon(std::span<const std::uint8_t> bytes);

// Whether the first bytes of a file are those of an icon: the DiskObject magic number, or a PNG
// signature with the PNG icon's attribute chunk somewhere in `head`.
bool LooksLikeIconFile(std::span<const std::uint8_t> head);

}  // namespace bitloom
