// The full structure walk of a DiskObject file: past everything the loading sequence reads,
// to the colour icon block that OS 3.5 and later append after the classic sections.
#include <bitloom/colour_icon.h>

#include "byte_cursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bitloom {
namespace {

using detail::BigEndian16;
using detail::BigEndian32;
using detail::ByteCursor;

constexpr std::size_t kIconHeaderSize = 78;
constexpr std::size_t kDrawerBlockSize = 56;
constexpr std::size_t kImageHeaderSize = 20;
constexpr std::size_t kDrawerData2Size = 6;
constexpr std::size_t kIffHeaderSize = 8;
constexpr std::size_t kColourImageHeaderSize = 10;
constexpr std::size_t kFaceMinimumSize = 4;

// The header values that decide which sections follow.
struct SectionFlags {
    bool hasDrawer = false;
    bool hasSelectedImage = false;
    bool hasDefaultTool = false;
    bool hasToolTypes = false;
    bool hasToolWindow = false;
    bool hasDrawerData2 = false;
};

SectionFlags ReadSectionFlags(const std::uint8_t* header) {
    SectionFlags flags;
    flags.hasDrawer = BigEndian32(header + 66) != 0;
    flags.hasSelectedImage = BigEndian32(header + 26) != 0;
    flags.hasDefaultTool = BigEndian32(header + 50) != 0;
    flags.hasToolTypes = BigEndian32(header + 54) != 0;
    flags.hasToolWindow = BigEndian32(header + 70) != 0;
    // The low byte of the gadget's user data is 1 for icons written since OS 2; their
    // drawers carry a second, 6-byte drawer block after the strings.
    flags.hasDrawerData2 = flags.hasDrawer && (BigEndian32(header + 44) & 0xFF) == 1;
    return flags;
}

// Plane data bytes after an image header, by the rule the walk tries.
std::uint64_t PlaneDataBytes(const std::uint8_t* imageHeader, bool byDepth) {
    const std::uint64_t width = BigEndian16(imageHeader + 4);
    const std::uint64_t height = BigEndian16(imageHeader + 6);
    const unsigned depth = BigEndian16(imageHeader + 8);
    const std::uint64_t rowBytes = (width + 15) / 16 * 2;
    std::uint64_t planes = depth;
    if (!byDepth) {
        const unsigned named = std::min(depth, 8u);
        planes = unsigned(std::popcount(unsigned(imageHeader[14]) & ((1u << named) - 1u)));
    }
    return planes * height * rowBytes;
}

bool WalkImage(ByteCursor& cursor, bool byDepth, std::uint64_t& offset) {
    offset = cursor.Position();
    const auto header = cursor.Take(kImageHeaderSize);
    return header && cursor.Skip(PlaneDataBytes(header->data(), byDepth));
}

// A string record: its length, then that many bytes, kept up to the first zero.
std::optional<std::string> WalkString(ByteCursor& cursor) {
    const auto length = cursor.BE32();
    if (!length) return std::nullopt;
    const auto bytes = cursor.Take(*length);
    if (!bytes) return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(bytes->data());
    return std::string(begin, strnlen(begin, bytes->size()));
}

bool WalkToolTypes(ByteCursor& cursor, IconStructure& out) {
    const auto arraySize = cursor.BE32();
    if (!arraySize) return false;
    // The size of the pointer array with its closing null entry. Each record takes at least
    // its 4 length bytes, so the file's end bounds the loop whatever the count says.
    const std::uint32_t records = *arraySize >= 4 ? *arraySize / 4 - 1 : 0;
    for (std::uint32_t i = 0; i < records; ++i) {
        auto text = WalkString(cursor);
        if (!text) return false;
        out.toolTypes.push_back(std::move(*text));
    }
    return true;
}

// The classic sections in file order; false with a problem when the file ends inside one.
bool WalkClassicSections(ByteCursor& cursor, const SectionFlags& flags, bool byDepth,
                         IconStructure& out) {
    if (flags.hasDrawer && !cursor.Skip(kDrawerBlockSize)) {
        out.problem = "file ends inside the drawer block";
        return false;
    }
    if (!WalkImage(cursor, byDepth, out.unselectedImageOffset)) {
        out.problem = "file ends inside the unselected image";
        return false;
    }
    if (flags.hasSelectedImage && !WalkImage(cursor, byDepth, out.selectedImageOffset)) {
        out.problem = "file ends inside the selected image";
        return false;
    }
    out.imagesEnd = cursor.Position();
    if (flags.hasDefaultTool && !(out.defaultTool = WalkString(cursor))) {
        out.problem = "file ends inside the default tool";
        return false;
    }
    if (flags.hasToolTypes && !WalkToolTypes(cursor, out)) {
        out.problem = "file ends inside the tooltypes";
        return false;
    }
    if (flags.hasToolWindow && !(out.toolWindow = WalkString(cursor))) {
        out.problem = "file ends inside the tool window";
        return false;
    }
    if (flags.hasDrawerData2) {
        const auto block = cursor.Take(kDrawerData2Size);
        if (!block) {
            out.problem = "file ends inside the second drawer block";
            return false;
        }
        out.drawerData2 =
            DrawerData2Info{BigEndian32(block->data()), BigEndian16(block->data() + 4)};
    }
    return true;
}

std::string ChunkId(std::span<const std::uint8_t> id) {
    return std::string(reinterpret_cast<const char*>(id.data()), id.size());
}

FaceInfo ReadFace(std::span<const std::uint8_t> data) {
    FaceInfo face;
    face.width = data[0] + 1;
    face.height = data[1] + 1;
    face.flags = data[2];
    face.frameless = (data[2] & 1) != 0;
    face.aspectX = data[3] >> 4;
    face.aspectY = data[3] & 0x0F;
    face.maxPaletteBytes = data.size() >= 6 ? BigEndian16(data.data() + 4) + 1 : 0;
    return face;
}

ColourImageInfo ReadColourImage(const IffChunkInfo& chunk, std::span<const std::uint8_t> data) {
    ColourImageInfo image;
    image.offset = chunk.offset;
    image.chunkSize = chunk.size;
    image.headerComplete = data.size() >= kColourImageHeaderSize;
    if (!image.headerComplete) return image;
    image.transparentColour = data[0];
    image.colourCount = data[1] + 1;
    image.flags = data[2];
    image.hasTransparentColour = (data[2] & 1) != 0;
    image.hasPalette = (data[2] & 2) != 0;
    image.imageFormat = data[3];
    image.paletteFormat = data[4];
    image.depth = data[5];
    image.imageBytes = BigEndian16(data.data() + 6) + 1;
    image.paletteBytes = BigEndian16(data.data() + 8) + 1;
    return image;
}

ArgbImageInfo ReadArgbImage(const IffChunkInfo& chunk, std::span<const std::uint8_t> data) {
    ArgbImageInfo image;
    image.offset = chunk.offset;
    image.chunkSize = chunk.size;
    image.headerComplete = data.size() >= kColourImageHeaderSize;
    if (!image.headerComplete) return image;
    image.format = data[3];
    image.dataBytes = BigEndian16(data.data() + 6) + 1;
    return image;
}

void RecordChunk(const IffChunkInfo& chunk, std::span<const std::uint8_t> data,
                 ColourIconInfo& block) {
    block.chunks.push_back(chunk);
    if (chunk.id == "FACE") {
        if (data.size() < kFaceMinimumSize) {
            if (block.problem.empty()) block.problem = "Colour icon FACE chunk is too short.";
        } else if (!block.face) {
            block.face = ReadFace(data);
        }
    } else if (chunk.id == "IMAG") {
        block.images.push_back(ReadColourImage(chunk, data));
    } else if (chunk.id == "ARGB") {
        block.argbImages.push_back(ReadArgbImage(chunk, data));
    }
}

// The chunks of a FORM ICON block that starts at the cursor.
ColourIconInfo WalkColourIcon(std::span<const std::uint8_t> bytes, std::size_t formOffset) {
    ColourIconInfo block;
    block.formOffset = formOffset;
    block.formSize = BigEndian32(bytes.data() + formOffset + 4);
    const std::size_t contentStart = formOffset + kIffHeaderSize;
    const std::size_t available = bytes.size() - contentStart;
    std::size_t formEnd = contentStart + std::size_t(block.formSize);
    if (block.formSize > available) {
        block.problem = "Colour icon block is longer than the file.";
        formEnd = bytes.size();
    }
    // Chunks follow the form type; an odd chunk size is followed by one pad byte.
    ByteCursor cursor(bytes.first(formEnd), contentStart + 4);
    while (cursor.Remaining() >= kIffHeaderSize) {
        const auto id = cursor.Take(4);
        const std::uint32_t size = *cursor.BE32();
        IffChunkInfo chunk{ChunkId(*id), cursor.Position(), size};
        const auto data = cursor.Take(size);
        if (!data) {
            if (block.problem.empty())
                block.problem = "Colour icon chunk \"" + chunk.id + "\" is longer than its block.";
            break;
        }
        RecordChunk(chunk, *data, block);
        if (size & 1u) cursor.Skip(1);
    }
    return block;
}

bool IsColourIconForm(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes.size() - at >= 12 && std::memcmp(bytes.data() + at, "FORM", 4) == 0 &&
           std::memcmp(bytes.data() + at + 8, "ICON", 4) == 0;
}

IconStructure WalkWith(std::span<const std::uint8_t> bytes, const SectionFlags& flags,
                       bool byDepth) {
    IconStructure out;
    out.diskObject = true;
    out.planeDataByDepth = byDepth;
    out.hasToolTypes = flags.hasToolTypes;
    ByteCursor cursor(bytes, kIconHeaderSize);
    out.complete = WalkClassicSections(cursor, flags, byDepth, out);
    out.classicEnd = cursor.Position();
    if (!out.complete) return out;
    std::size_t end = cursor.Position();
    if (IsColourIconForm(bytes, end)) {
        out.colourIcon = WalkColourIcon(bytes, end);
        const std::uint64_t formEnd =
            end + kIffHeaderSize + std::uint64_t(out.colourIcon->formSize);
        end = std::size_t(std::min<std::uint64_t>(formEnd, bytes.size()));
    }
    out.trailingBytes = bytes.size() - end;
    return out;
}

}  // namespace

IconStructure WalkIconStructure(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kIconHeaderSize) {
        IconStructure out;
        out.problem = "file ends inside the 78-byte icon header";
        return out;
    }
    if (BigEndian16(bytes.data()) != 0xE310 || BigEndian16(bytes.data() + 2) != 1) {
        IconStructure out;
        out.problem = "not a DiskObject file (wrong magic number or version)";
        return out;
    }
    const SectionFlags flags = ReadSectionFlags(bytes.data());
    IconStructure byDepth = WalkWith(bytes, flags, true);
    if (byDepth.colourIcon) return byDepth;
    // Some writers store only the planes PlanePick names. When counting every plane finds no
    // colour icon block, counting only those may.
    IconStructure byPick = WalkWith(bytes, flags, false);
    if (byPick.colourIcon || (!byDepth.complete && byPick.complete)) return byPick;
    return byDepth;
}

}  // namespace bitloom
