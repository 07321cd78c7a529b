// The full structure walk of a DiskObject file: past everything the loading sequence reads,
// to the colour icon block that OS 3.5 and later append after the classic sections.

#include "icon_layout.h"
#include "structure_walk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace bitloom {
namespace {

using detail::BigEndian16;
using detail::BigEndian32;
using detail::ByteCursor;
using detail::Sections;
using detail::SourceCursor;
namespace colour_block = detail::colour_block;
namespace disk_object = detail::disk_object;

template <typename Cursor>
bool WalkImage(Cursor& cursor, bool byDepth, std::uint64_t& offset) {
    offset = cursor.Position();
    const auto header = cursor.Take(detail::image_header::kSize);
    return header &&
           cursor.Skip(detail::PlaneDataBytes(detail::ReadImageHeader(header->data()), byDepth));
}

// A string record: its length, then that many bytes. When `text` is given, the string is kept
// up to the first zero, and never more than the kept-string limit.
template <typename Cursor>
bool WalkString(Cursor& cursor, std::optional<std::string>* text) {
    const auto length = cursor.BE32();
    if (!length) return false;
    if (!text) return cursor.Skip(*length);
    const auto bytes = cursor.Take(*length);
    if (!bytes) return false;
    const auto* begin = reinterpret_cast<const char*>(bytes->data());
    *text = std::string(begin, strnlen(begin, std::min(bytes->size(), kMaxKeptStringBytes)));
    return true;
}

template <typename Cursor>
bool WalkToolTypes(Cursor& cursor, const ToolTypeSink* onToolType) {
    const auto arraySize = cursor.BE32();
    if (!arraySize) return false;
    // Each record takes at least its length bytes, so the file's end bounds the loop whatever
    // the count says. Unlike the loading sequence, the walk reads an array too small for its
    // closing entry as empty.
    const std::uint32_t records =
        *arraySize >= detail::kToolTypeEntrySize ? detail::ToolTypeRecords(*arraySize) : 0;
    const bool handOn = onToolType && *onToolType;
    std::optional<std::string> text;
    for (std::uint32_t i = 0; i < records; ++i) {
        if (!WalkString(cursor, handOn ? &text : nullptr)) return false;
        if (handOn) (*onToolType)(*text);
    }
    return true;
}

// The classic sections in file order; false with a problem when the file ends inside one.
// With `keepStrings` null the walk keeps no string; otherwise it keeps the default tool and
// the tool window, and hands each tooltype to the sink it points to (which may be empty).
template <typename Cursor>
bool WalkClassicSections(Cursor& cursor, const Sections& flags, bool byDepth,
                         const ToolTypeSink* keepStrings, IconStructure& out) {
    if (flags.drawer && !cursor.Skip(detail::drawer_data::kSize)) {
        out.problem = "file ends inside the drawer block";
        return false;
    }
    if (!WalkImage(cursor, byDepth, out.unselectedImageOffset)) {
        out.problem = "file ends inside the unselected image";
        return false;
    }
    if (flags.selectedImage && !WalkImage(cursor, byDepth, out.selectedImageOffset)) {
        out.problem = "file ends inside the selected image";
        return false;
    }
    out.imagesEnd = out.defaultToolEnd = cursor.Position();
    if (flags.defaultTool && !WalkString(cursor, keepStrings ? &out.defaultTool : nullptr)) {
        out.problem = "file ends inside the default tool";
        return false;
    }
    out.defaultToolEnd = cursor.Position();
    if (flags.toolTypes && !WalkToolTypes(cursor, keepStrings)) {
        out.problem = "file ends inside the tooltypes";
        return false;
    }
    out.toolTypesEnd = cursor.Position();
    if (flags.toolWindow && !WalkString(cursor, keepStrings ? &out.toolWindow : nullptr)) {
        out.problem = "file ends inside the tool window";
        return false;
    }
    out.toolWindowEnd = cursor.Position();
    if (flags.drawerData2) {
        const auto block = cursor.Take(detail::drawer_data2::kSize);
        if (!block) {
            out.problem = "file ends inside the second drawer block";
            return false;
        }
        out.drawerData2 =
            DrawerData2Info{BigEndian32(block->data() + detail::drawer_data2::kFlagsAt),
                            BigEndian16(block->data() + detail::drawer_data2::kViewModesAt)};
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
    face.maxPaletteBytes =
        data.size() >= colour_block::kFaceWithPaletteSize ? BigEndian16(data.data() + 4) + 1 : 0;
    return face;
}

ColourImageInfo ReadColourImage(const IffChunkInfo& chunk, std::span<const std::uint8_t> data) {
    ColourImageInfo image;
    image.offset = chunk.offset;
    image.chunkSize = chunk.size;
    image.headerComplete = data.size() >= colour_block::kImageHeaderSize;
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
    image.headerComplete = data.size() >= colour_block::kImageHeaderSize;
    if (!image.headerComplete) return image;
    image.format = data[3];
    image.dataBytes = BigEndian16(data.data() + 6) + 1;
    return image;
}

void RecordChunk(const IffChunkInfo& chunk, std::span<const std::uint8_t> data,
                 ColourIconInfo& block) {
    block.chunks.push_back(chunk);
    if (chunk.id == "FACE") {
        if (data.size() < colour_block::kFaceMinimumSize) {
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
    const std::size_t contentStart = formOffset + colour_block::kChunkHeaderSize;
    const std::size_t available = bytes.size() - contentStart;
    std::size_t formEnd = contentStart + std::size_t(block.formSize);
    if (block.formSize > available) {
        block.problem = "Colour icon block is longer than the file.";
        formEnd = bytes.size();
    }
    // Chunks follow the form type; an odd chunk size is followed by one pad byte.
    ByteCursor cursor(bytes.first(formEnd), contentStart + 4);
    while (cursor.Remaining() >= colour_block::kChunkHeaderSize) {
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

// Whether the bytes at the end of the classic sections start a colour icon block.
bool IsColourIconForm(std::span<const std::uint8_t> start) {
    return start.size() >= colour_block::kFormHeaderSize &&
           std::memcmp(start.data(), "FORM", 4) == 0 &&
           std::memcmp(start.data() + 8, "ICON", 4) == 0;
}

// Where the walk ends: after the colour icon block as its header gives it, or the file's end.
std::uint64_t ColourBlockEnd(std::uint64_t formOffset, std::uint32_t formSize,
                             std::uint64_t fileSize) {
    return std::min<std::uint64_t>(formOffset + colour_block::kChunkHeaderSize + formSize,
                                   fileSize);
}

// Validity of the header as every walk checks it; the problem when it is not a DiskObject.
std::optional<std::string> HeaderProblem(std::span<const std::uint8_t> header) {
    if (header.size() < disk_object::kSize)
        return "file ends inside the " + std::to_string(disk_object::kSize) + "-byte icon header";
    if (!detail::IsDiskObject(BigEndian16(header.data() + disk_object::kMagicAt),
                              BigEndian16(header.data() + disk_object::kVersionAt)))
        return "not a DiskObject file (wrong magic number or version)";
    return std::nullopt;
}

IconStructure WalkWith(std::span<const std::uint8_t> bytes, const Sections& flags, bool byDepth,
                       const ToolTypeSink* keepStrings) {
    IconStructure out;
    out.diskObject = true;
    out.planeDataByDepth = byDepth;
    ByteCursor cursor(bytes, disk_object::kSize);
    out.complete = WalkClassicSections(cursor, flags, byDepth, keepStrings, out);
    out.classicEnd = cursor.Position();
    if (!out.complete) return out;
    std::uint64_t end = cursor.Position();
    if (IsColourIconForm(bytes.subspan(cursor.Position()))) {
        out.colourIcon = WalkColourIcon(bytes, cursor.Position());
        end = ColourBlockEnd(end, out.colourIcon->formSize, bytes.size());
    }
    out.trailingBytes = bytes.size() - end;
    return out;
}

}  // namespace

IconStructure WalkIconStructure(std::span<const std::uint8_t> bytes,
                                const ToolTypeSink& onToolType) {
    if (const auto problem = HeaderProblem(bytes)) {
        IconStructure out;
        out.problem = *problem;
        return out;
    }
    const Sections flags = detail::ReadSections(bytes.data());
    // The plane rule is settled on walks that keep no strings; only the walk by the rule
    // chosen keeps them and hands the tooltypes on, so each is handed on once.
    const IconStructure byDepth = WalkWith(bytes, flags, true, nullptr);
    bool chosenByDepth = true;
    if (!byDepth.colourIcon) {
        // Some writers store only the planes PlanePick names. When counting every plane finds
        // no colour icon block, counting only those may.
        const IconStructure byPick = WalkWith(bytes, flags, false, nullptr);
        chosenByDepth = !(byPick.colourIcon || (!byDepth.complete && byPick.complete));
    }
    return WalkWith(bytes, flags, chosenByDepth, &onToolType);
}

namespace detail {

ColourIconInfo WalkColourIconBlock(std::span<const std::uint8_t> bytes, std::size_t formOffset) {
    return WalkColourIcon(bytes, formOffset);
}

LoadLayout WalkLoadLayout(IconSource& source, bool byDepth) {
    LoadLayout layout;
    IconStructure& out = layout.sections;
    SourceCursor cursor(source, 0);
    const auto header = cursor.Take(disk_object::kSize);
    if (!header) {
        out.problem = *HeaderProblem({});
        return layout;
    }
    if (const auto problem = HeaderProblem(*header)) {
        out.problem = *problem;
        return layout;
    }
    const Sections flags = detail::ReadSections(header->data());
    out.diskObject = true;
    out.planeDataByDepth = byDepth;
    out.complete = WalkClassicSections(cursor, flags, byDepth, nullptr, out);
    out.classicEnd = cursor.Position();
    if (!out.complete) return layout;
    std::uint64_t end = cursor.Position();
    std::array<std::uint8_t, colour_block::kFormHeaderSize> start{};
    const std::size_t got = source.ReadAt(end, start.data(), start.size());
    if (IsColourIconForm(std::span(start).first(got))) {
        layout.colourBlock = true;
        layout.colourBlockSize = BigEndian32(start.data() + 4);
        end = ColourBlockEnd(end, layout.colourBlockSize, source.Size());
    }
    out.trailingBytes = source.Size() - end;
    return layout;
}

}  // namespace detail
}  // namespace bitloom
