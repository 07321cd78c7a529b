// Colour icons: the full structure walk of a DiskObject file (every section the header
// announces, then the IFF "FORM" "ICON" block with its FACE, IMAG and ARGB chunks), the
// decoders of palette and ARGB images, and PNG icons (two PNG images back to back).
//
// Transparency in the shared 32-bit bitmap: a picture with transparent pixels is made with
// the alpha flag set. Bytes 0 to 2 of each pixel hold its colour already drawn over the
// picture area's white background, so the window and the writers, which ignore byte 3, show
// the picture as the Amiga shows it on a white window. Byte 3 holds the pixel's alpha (0 fully
// transparent, 255 opaque), so a writer that wants an alpha channel can have one:
// StraightRgba gives the colour back as it was before it was drawn over white. One exception:
// a NewIcon picture whose header marks colour 0 transparent keeps that colour's own value in
// bytes 0 to 2 (NewIcon pictures show every colour), with alpha 0 in byte 3.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon.h>
#include <bitloom/limits.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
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

struct IconStructure {
    bool diskObject = false;  // magic number and version are right
    bool complete = false;    // every section the header announces is in the file
    std::string problem;      // where the walk stopped, when it did
    // Each image record is followed by the data of all Depth planes; files whose walk fails
    // that way but works with only the planes PlanePick names are read the second way.
    bool planeDataByDepth = true;
    bool hasToolTypes = false;  // the header announces a tooltype array
    std::uint64_t unselectedImageOffset = 0;
    std::uint64_t selectedImageOffset = 0;
    std::uint64_t imagesEnd = 0;  // where the sections after the planar images begin
    std::uint64_t defaultToolEnd = 0;  // where the tooltypes begin, when there are any
    std::optional<std::string> defaultTool;
    std::vector<std::string> toolTypes;  // every tooltype, NewIcon lines included
    std::optional<std::string> toolWindow;
    std::optional<DrawerData2Info> drawerData2;
    std::uint64_t classicEnd = 0;  // where the sections before the colour icon block end
    std::optional<ColourIconInfo> colourIcon;
    std::uint64_t trailingBytes = 0;  // after the last section found
};

// Walks the whole file, never reading past its end. Strings are kept up to their first zero,
// and at most kMaxKeptStringBytes of each.
IconStructure WalkIconStructure(std::span<const std::uint8_t> bytes);

// --- PNG icons ---

inline constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                              0x0D, 0x0A, 0x1A, 0x0A};
bool StartsWithPngSignature(std::span<const std::uint8_t> bytes);

struct PngImageInfo {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// The tags of the "icOn" chunk whose value is a string ending in a zero byte; every other
// tag is followed by a 32-bit value.
inline constexpr std::uint32_t kPngIconDefaultToolTag = 0x8000100A;
inline constexpr std::uint32_t kPngIconToolTypeTag = 0x8000100B;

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

// Splits a PNG icon into its images by their chunk structure, checking every length.
PngIconInfo WalkPngIcon(std::span<const std::uint8_t> bytes);

// --- decoding ---

// The pictures a colour icon or PNG icon gives. A picture that the data does not hold
// stays empty with source None.
struct IconPictures {
    Bitmap unselected;
    Bitmap selected;
    PictureSource unselectedSource = PictureSource::None;
    PictureSource selectedSource = PictureSource::None;
};

// Decodes the block's pictures: the ARGB images when there are any, else the IMAG images.
// The first image gives the unselected picture, the second the selected one; with one
// image only, the selected picture is that image with every colour complemented, as
// Workbench marks a selected icon, transparent pixels staying transparent. Returns false
// with the reason in errorText when the data is bad; `pictures` is then unspecified.
bool DecodeColourIcon(std::span<const std::uint8_t> bytes, const ColourIconInfo& block,
                      IconPictures& pictures, std::string& errorText);
bool DecodePngIcon(std::span<const std::uint8_t> bytes, IconPictures& pictures,
                   std::string& errorText);

}  // namespace bitloom
