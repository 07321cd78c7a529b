// The full structure walk of a DiskObject file: past everything the loading sequence reads,
// to the colour icon block that OS 3.5 and later append after the classic sections.
#include <bitloom/colour_icon.h>

#include "byte_cursor.h"
#include "structure_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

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
// "FORM", the form's size, "ICON".
constexpr std::size_t kColourFormIdSize = 12;
constexpr std::size_t kTextScanPiece = 16 * 1024;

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

// A forward reader like ByteCursor over a source read at offsets through a window, for
// walking files that are not in memory. It hands out at most one window's bytes at a time,
// which is all the walk takes when it keeps no strings.
class SourceCursor {
  public:
    SourceCursor(IconSource& source, std::uint64_t position)
        : source_(source), size_(source.Size()), position_(std::min(position, size_)) {}

    std::uint64_t Position() const { return position_; }
    std::uint64_t Remaining() const { return size_ - position_; }
    bool Has(std::uint64_t n) const { return n <= Remaining(); }
    bool Skip(std::uint64_t n) {
        if (!Has(n)) return false;
        position_ += n;
        return true;
    }
    // The next n bytes, valid until the next call, or nothing (and no move) when fewer remain.
    std::optional<std::span<const std::uint8_t>> Take(std::uint64_t n) {
        if (!Has(n) || n > window_.size()) return std::nullopt;
        if (position_ < windowStart_ || position_ + n > windowStart_ + windowFill_) {
            windowStart_ = position_;
            windowFill_ = source_.ReadAt(position_, window_.data(),
                                         std::size_t(std::min<std::uint64_t>(window_.size(), Remaining())));
            // A file that shrank since it was opened ends here.
            if (n > windowFill_) return std::nullopt;
        }
        const auto piece =
            std::span<const std::uint8_t>(window_).subspan(std::size_t(position_ - windowStart_), std::size_t(n));
        position_ += n;
        return piece;
    }
    std::optional<std::uint32_t> BE32() {
        const auto piece = Take(4);
        return piece ? std::optional<std::uint32_t>(BigEndian32(piece->data())) : std::nullopt;
    }

  private:
    IconSource& source_;
    std::uint64_t size_;
    std::uint64_t position_;
    std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(64 * 1024);
    std::uint64_t windowStart_ = 0;
    std::size_t windowFill_ = 0;
};

template <typename Cursor>
bool WalkImage(Cursor& cursor, bool byDepth, std::uint64_t& offset) {
    offset = cursor.Position();
    const auto header = cursor.Take(kImageHeaderSize);
    return header && cursor.Skip(PlaneDataBytes(header->data(), byDepth));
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
bool WalkToolTypes(Cursor& cursor, IconStructure& out, bool keepStrings) {
    const auto arraySize = cursor.BE32();
    if (!arraySize) return false;
    // The size of the pointer array with its closing null entry. Each record takes at least
    // its 4 length bytes, so the file's end bounds the loop whatever the count says.
    const std::uint32_t records = *arraySize >= 4 ? *arraySize / 4 - 1 : 0;
    std::optional<std::string> text;
    for (std::uint32_t i = 0; i < records; ++i) {
        if (!WalkString(cursor, keepStrings ? &text : nullptr)) return false;
        if (keepStrings) out.toolTypes.push_back(std::move(*text));
    }
    return true;
}

// The classic sections in file order; false with a problem when the file ends inside one.
template <typename Cursor>
bool WalkClassicSections(Cursor& cursor, const SectionFlags& flags, bool byDepth,
                         bool keepStrings, IconStructure& out,
                         std::uint64_t* toolWindowOffset = nullptr) {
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
    out.imagesEnd = out.defaultToolEnd = cursor.Position();
    if (flags.hasDefaultTool && !WalkString(cursor, keepStrings ? &out.defaultTool : nullptr)) {
        out.problem = "file ends inside the default tool";
        return false;
    }
    out.defaultToolEnd = cursor.Position();
    if (flags.hasToolTypes && !WalkToolTypes(cursor, out, keepStrings)) {
        out.problem = "file ends inside the tooltypes";
        return false;
    }
    if (toolWindowOffset) *toolWindowOffset = cursor.Position();
    if (flags.hasToolWindow && !WalkString(cursor, keepStrings ? &out.toolWindow : nullptr)) {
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

// Whether the bytes at the end of the classic sections start a colour icon block.
bool IsColourIconForm(std::span<const std::uint8_t> start) {
    return start.size() >= kColourFormIdSize && std::memcmp(start.data(), "FORM", 4) == 0 &&
           std::memcmp(start.data() + 8, "ICON", 4) == 0;
}

// Where the walk ends: after the colour icon block as its header gives it, or the file's end.
std::uint64_t ColourBlockEnd(std::uint64_t formOffset, std::uint32_t formSize,
                             std::uint64_t fileSize) {
    return std::min<std::uint64_t>(formOffset + kIffHeaderSize + formSize, fileSize);
}

// Validity of the header as every walk checks it; the problem when it is not a DiskObject.
std::optional<std::string> HeaderProblem(std::span<const std::uint8_t> header) {
    if (header.size() < kIconHeaderSize) return "file ends inside the 78-byte icon header";
    if (BigEndian16(header.data()) != 0xE310 || BigEndian16(header.data() + 2) != 1)
        return "not a DiskObject file (wrong magic number or version)";
    return std::nullopt;
}

IconStructure WalkWith(std::span<const std::uint8_t> bytes, const SectionFlags& flags,
                       bool byDepth, bool keepStrings) {
    IconStructure out;
    out.diskObject = true;
    out.planeDataByDepth = byDepth;
    out.hasToolTypes = flags.hasToolTypes;
    ByteCursor cursor(bytes, kIconHeaderSize);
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

IconStructure WalkIconStructure(std::span<const std::uint8_t> bytes) {
    if (const auto problem = HeaderProblem(bytes)) {
        IconStructure out;
        out.problem = *problem;
        return out;
    }
    const SectionFlags flags = ReadSectionFlags(bytes.data());
    // The plane rule is settled on walks that keep no strings; only the walk by the rule
    // chosen keeps them, so a file of a million tooltypes is held once at most.
    const IconStructure byDepth = WalkWith(bytes, flags, true, false);
    bool chosenByDepth = true;
    if (!byDepth.colourIcon) {
        // Some writers store only the planes PlanePick names. When counting every plane finds
        // no colour icon block, counting only those may.
        const IconStructure byPick = WalkWith(bytes, flags, false, false);
        chosenByDepth = !(byPick.colourIcon || (!byDepth.complete && byPick.complete));
    }
    return WalkWith(bytes, flags, chosenByDepth, true);
}

namespace detail {

ColourIconInfo WalkColourIconBlock(std::span<const std::uint8_t> bytes, std::size_t formOffset) {
    return WalkColourIcon(bytes, formOffset);
}

// Whether the string record at `offset` holds a text and its closing zero, as a tool window
// does.
bool IsText(IconSource& source, std::uint64_t offset) {
    SourceCursor cursor(source, offset);
    const auto length = cursor.BE32();
    if (!length || *length == 0) return false;
    for (std::uint64_t left = *length; left > 0;) {
        const std::uint64_t step = std::min<std::uint64_t>(left, kTextScanPiece);
        const auto piece = cursor.Take(step);
        if (!piece) return false;
        left -= step;
        const std::size_t text = left == 0 ? piece->size() - 1 : piece->size();
        if (std::memchr(piece->data(), 0, text)) return false;
        if (left == 0) return piece->back() == 0;
    }
    return false;
}

LoadLayout WalkLoadLayout(IconSource& source, bool byDepth) {
    LoadLayout layout;
    IconStructure& out = layout.sections;
    SourceCursor cursor(source, 0);
    const auto header = cursor.Take(kIconHeaderSize);
    if (!header) {
        out.problem = *HeaderProblem({});
        return layout;
    }
    if (const auto problem = HeaderProblem(*header)) {
        out.problem = *problem;
        return layout;
    }
    const SectionFlags flags = ReadSectionFlags(header->data());
    out.diskObject = true;
    out.planeDataByDepth = byDepth;
    out.hasToolTypes = flags.hasToolTypes;
    std::uint64_t toolWindowOffset = 0;
    out.complete = WalkClassicSections(cursor, flags, byDepth, false, out, &toolWindowOffset);
    out.classicEnd = cursor.Position();
    if (!out.complete) return layout;
    layout.toolWindowNotText = flags.hasToolWindow && !IsText(source, toolWindowOffset);
    std::uint64_t end = cursor.Position();
    std::array<std::uint8_t, kColourFormIdSize> start{};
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
