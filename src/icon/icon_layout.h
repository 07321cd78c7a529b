// The layout of an icon file, as the loading sequence, the structure walk and the --info report
// all read it: record sizes, field offsets, the plane and row arithmetic of planar images, the
// colour icon block's chunk headers and the NewIcon header. Everything a reader needs to know
// about where a value stands in the file is here and nowhere else; byte_cursor.h reads the
// big-endian numbers.
#pragma once

#include "byte_cursor.h"

#include <bitloom/icon_sections.h>
#include <bitloom/limits.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bitloom::detail {

// --- the DiskObject header that opens every classic icon file ---

namespace disk_object {
inline constexpr std::size_t kSize = 78;
inline constexpr std::uint16_t kMagic = 0xE310;
inline constexpr std::uint16_t kVersion = 1;

// Field offsets. Pointer fields matter only as zero (no such section) or not.
inline constexpr std::size_t kMagicAt = 0;              // 16 bits
inline constexpr std::size_t kVersionAt = 2;            // 16 bits
inline constexpr std::size_t kGadgetWidthAt = 12;       // 16 bits: the size the images cover
inline constexpr std::size_t kGadgetHeightAt = 14;      // 16 bits
inline constexpr std::size_t kGadgetFlagsAt = 16;       // 16 bits: how Workbench highlights it
inline constexpr std::size_t kGadgetActivationAt = 18;  // 16 bits
inline constexpr std::size_t kGadgetTypeAt = 20;        // 16 bits
inline constexpr std::size_t kGadgetRenderAt = 22;      // pointer: the unselected image
inline constexpr std::size_t kSelectRenderAt = 26;      // pointer: the selected image
inline constexpr std::size_t kUserDataAt = 44;          // 32 bits; the low byte is the revision
inline constexpr std::size_t kTypeAt = 48;              // the do_Type byte, then a pad byte
inline constexpr std::size_t kDefaultToolAt = 50;       // pointer
inline constexpr std::size_t kToolTypesAt = 54;         // pointer
inline constexpr std::size_t kCurrentXAt = 58;          // 32 bits, signed
inline constexpr std::size_t kCurrentYAt = 62;          // 32 bits, signed
inline constexpr std::size_t kDrawerDataAt = 66;        // pointer: a drawer block follows
inline constexpr std::size_t kToolWindowAt = 70;        // pointer
inline constexpr std::size_t kStackSizeAt = 74;         // 32 bits

// The revision of icons written since OS 2, whose drawers carry a second drawer block.
inline constexpr std::uint8_t kRevisionOs2 = 1;
}  // namespace disk_object

inline bool IsDiskObject(std::uint16_t magic, std::uint16_t version) {
    return magic == disk_object::kMagic && version == disk_object::kVersion;
}

// The revision of an icon: the low byte of its gadget's user data.
inline std::uint8_t Revision(std::uint32_t userData) {
    return std::uint8_t(userData & 0xFF);
}

// The header values that decide which sections follow it, in file order: drawer block,
// unselected image, selected image, default tool, tooltypes, tool window, second drawer block.
struct Sections {
    bool drawer = false;
    bool selectedImage = false;
    bool defaultTool = false;
    bool toolTypes = false;
    bool toolWindow = false;
    bool drawerData2 = false;
};

// `header` holds the disk_object::kSize bytes of the header.
inline Sections ReadSections(const std::uint8_t* header) {
    using namespace disk_object;
    Sections s;
    s.drawer = BigEndian32(header + kDrawerDataAt) != 0;
    s.selectedImage = BigEndian32(header + kSelectRenderAt) != 0;
    s.defaultTool = BigEndian32(header + kDefaultToolAt) != 0;
    s.toolTypes = BigEndian32(header + kToolTypesAt) != 0;
    s.toolWindow = BigEndian32(header + kToolWindowAt) != 0;
    s.drawerData2 = s.drawer && Revision(BigEndian32(header + kUserDataAt)) == kRevisionOs2;
    return s;
}

// --- the drawer blocks ---

// The window of a drawer icon, right after the header.
namespace drawer_data {
inline constexpr std::size_t kSize = 56;
inline constexpr std::size_t kLeftAt = 0;  // 16 bits, signed
inline constexpr std::size_t kTopAt = 2;   // 16 bits, signed
inline constexpr std::size_t kWidthAt = 4;
inline constexpr std::size_t kHeightAt = 6;
inline constexpr std::size_t kCurrentXAt = 48;  // 32 bits, signed: scroll position
inline constexpr std::size_t kCurrentYAt = 52;
}  // namespace drawer_data

// The second drawer block, after the strings: 32 bits of flags and 16 of view modes.
namespace drawer_data2 {
inline constexpr std::size_t kSize = 6;
inline constexpr std::size_t kFlagsAt = 0;
inline constexpr std::size_t kViewModesAt = 4;
}  // namespace drawer_data2

// --- planar images ---

namespace image_header {
inline constexpr std::size_t kSize = 20;
inline constexpr std::size_t kLeftAt = 0;
inline constexpr std::size_t kTopAt = 2;
inline constexpr std::size_t kWidthAt = 4;
inline constexpr std::size_t kHeightAt = 6;
inline constexpr std::size_t kDepthAt = 8;
inline constexpr std::size_t kPlanePickAt = 14;   // a byte: which planes are stored
inline constexpr std::size_t kPlaneOnOffAt = 15;  // a byte: unstored planes that are all ones
}  // namespace image_header

// Planes 8 and above have no bit in PlanePick or PlaneOnOff.
inline constexpr unsigned kPlaneBits = 8;

// `bytes` holds the image_header::kSize bytes of the header.
inline PlanarImageHeader ReadImageHeader(const std::uint8_t* bytes) {
    using namespace image_header;
    return {BigEndian16(bytes + kLeftAt),  BigEndian16(bytes + kTopAt),
            BigEndian16(bytes + kWidthAt), BigEndian16(bytes + kHeightAt),
            BigEndian16(bytes + kDepthAt), bytes[kPlanePickAt],
            bytes[kPlaneOnOffAt]};
}

// Bytes of one row of one plane: rows are padded to whole 16-bit words.
inline std::uint64_t PlaneRowBytes(std::uint64_t width) {
    return (width + 15) / 16 * 2;
}

// Planes that can be read or filled: those below the depth that have a PlanePick bit.
inline unsigned AddressablePlanes(std::uint16_t depth) {
    return std::min<unsigned>(depth, kPlaneBits);
}

// Planes stored in the file. Workbench stores only the planes PlanePick names; some writers
// store every plane of the depth, which is why the structure walk can count either way.
inline std::uint64_t StoredPlanes(const PlanarImageHeader& image, bool everyPlaneOfDepth) {
    if (everyPlaneOfDepth) return image.depth;
    const unsigned named = AddressablePlanes(image.depth);
    return unsigned(std::popcount(unsigned(image.planePick) & ((1u << named) - 1u)));
}

// Bytes of plane data after the image header.
inline std::uint64_t PlaneDataBytes(const PlanarImageHeader& image, bool everyPlaneOfDepth) {
    return StoredPlanes(image, everyPlaneOfDepth) * image.height * PlaneRowBytes(image.width);
}

// --- strings and the tooltype array ---

// A string record is a 32-bit length, then that many bytes; the text ends at its first zero.
inline constexpr std::size_t kStringLengthSize = 4;

// The tooltype array is announced by its size in bytes: one pointer per tooltype and a closing
// null entry. A size below one entry wraps to 0xFFFFFFFF records, as the loading sequence has
// always read it.
inline constexpr std::uint32_t kToolTypeEntrySize = 4;
inline std::uint32_t ToolTypeRecords(std::uint32_t arraySize) {
    return arraySize / kToolTypeEntrySize - 1u;
}

// --- the colour icon block: an IFF FORM of type ICON after the classic sections ---

namespace colour_block {
inline constexpr std::size_t kChunkHeaderSize = 8;      // four-letter id, 32-bit size
inline constexpr std::size_t kFormHeaderSize = 12;      // "FORM", size, "ICON"
inline constexpr std::size_t kFaceMinimumSize = 4;      // width, height, flags, aspect
inline constexpr std::size_t kFaceWithPaletteSize = 6;  // then the largest palette bytes
inline constexpr std::size_t kImageHeaderSize = 10;     // of IMAG and ARGB chunks
// Palette entries of an IMAG image: its colour count is a byte holding the count less one.
inline constexpr int kMaxColours = 256;
}  // namespace colour_block

// --- PNG icons: PNG images, the first carrying the icon's attributes in a chunk of its own ---

namespace png_icon {
inline constexpr std::string_view kAttributeChunk = "icOn";
// The tags of the attribute chunk. The default tool and each tooltype are strings ending in
// a zero byte (kPngIconDefaultToolTag, kPngIconToolTypeTag); every other tag a 32-bit number.
namespace tag {
inline constexpr std::uint32_t kIconX = 0x80001001;
inline constexpr std::uint32_t kIconY = 0x80001002;
inline constexpr std::uint32_t kDrawerLeft = 0x80001003;
inline constexpr std::uint32_t kDrawerTop = 0x80001004;
inline constexpr std::uint32_t kDrawerWidth = 0x80001005;
inline constexpr std::uint32_t kDrawerHeight = 0x80001006;
// Bit 0: show all files; bit 1: view as icons; bits 2 and 3: otherwise by name, date, size
// or type.
inline constexpr std::uint32_t kDrawerFlags = 0x80001007;
inline constexpr std::uint32_t kStackSize = 0x80001009;
inline constexpr std::uint32_t kViewModes = 0x8000100C;  // the second drawer block's view mode
inline constexpr std::uint32_t kDrawerScrollX = 0x8000100D;
inline constexpr std::uint32_t kDrawerScrollY = 0x8000100E;
inline constexpr std::uint32_t kType = 0x8000100F;
inline constexpr std::uint32_t kDrawerFlags2 = 0x80001107;
inline constexpr std::uint32_t kShowAllBit = 1;
inline constexpr std::uint32_t kViewIconsBit = 2;
inline constexpr std::uint32_t kViewByShift = 2;
inline constexpr std::uint32_t kViewByMask = 3u << kViewByShift;
}  // namespace tag
// Whether a tag belongs to the drawer window, which only types with a drawer have.
inline bool IsDrawerTag(std::uint32_t t) {
    return (t >= tag::kDrawerLeft && t <= tag::kDrawerFlags) ||
           (t >= tag::kViewModes && t <= tag::kDrawerScrollY) || t == tag::kDrawerFlags2;
}
}  // namespace png_icon

// --- NewIcon pictures, carried as text in the "IM1=" and "IM2=" tooltypes ---

namespace newicon {
inline constexpr std::size_t kPrefixLength = 4;  // "IM1=" or "IM2="
// The longest line NewIcon readers take, its prefix included.
inline constexpr std::size_t kMaxLineLength = 127;
// The prefix, the transparency mark, width, height and two palette size characters.
inline constexpr std::size_t kHeaderLength = 9;
inline constexpr std::size_t kTransparencyAt = 4;
inline constexpr char kTransparentMark = 'B';  // colour 0 is transparent
inline constexpr std::size_t kWidthAt = 5;
inline constexpr std::size_t kHeightAt = 6;
inline constexpr std::size_t kPaletteSizeAt = 7;  // two characters
// Header characters count from this one, which stands for 0.
inline constexpr std::uint32_t kDigitZero = 0x21;
}  // namespace newicon

enum class NewIconHeaderFault { None, TooShort, IllegalSize, IllegalPaletteSize };

struct NewIconHeader {
    NewIconHeaderFault fault = NewIconHeaderFault::TooShort;
    bool transparentZero = false;
    int width = 0;
    int height = 0;
    int paletteSize = 0;
};

// Reads the header line of a NewIcon picture as the decoder accepts it. Width and height wrap
// as 8-bit numbers; the two palette size characters are joined with an "or", not added (a
// second character above 0x60 overlaps the first one's bits), on 16 bits, so characters below
// the zero digit wrap to large values that the limits reject. A side or palette of zero passes
// no sound decode (no pixel to hold, no bit width for the values), so such headers are refused
// like oversized ones.
inline NewIconHeader ParseNewIconHeader(std::string_view line) {
    using namespace newicon;
    NewIconHeader header;
    if (line.size() < kHeaderLength) return header;
    const auto at = [&](std::size_t i) { return std::uint32_t(std::uint8_t(line[i])); };
    header.transparentZero = line[kTransparencyAt] == kTransparentMark;
    header.width = std::uint8_t(at(kWidthAt) - kDigitZero);
    header.height = std::uint8_t(at(kHeightAt) - kDigitZero);
    header.paletteSize = std::uint16_t(((at(kPaletteSizeAt) - kDigitZero) << 6) |
                                       (at(kPaletteSizeAt + 1) - kDigitZero));
    const auto within = [](int value, int limit) { return value > 0 && value <= limit; };
    if (!within(header.width, kMaxNewIconSide) || !within(header.height, kMaxNewIconSide)) {
        header.fault = NewIconHeaderFault::IllegalSize;
    } else if (!within(header.paletteSize, kMaxNewIconColours)) {
        header.fault = NewIconHeaderFault::IllegalPaletteSize;
    } else {
        header.fault = NewIconHeaderFault::None;
    }
    return header;
}

// The message the loading sequence shows for a header it refuses.
inline const char* NewIconHeaderFaultText(NewIconHeaderFault fault) {
    switch (fault) {
        case NewIconHeaderFault::TooShort:
            return "NewIcon header too short.";
        case NewIconHeaderFault::IllegalSize:
            return "Illegal NewIcon size.";
        case NewIconHeaderFault::IllegalPaletteSize:
            return "Illegal NewIcon palette size.";
        case NewIconHeaderFault::None:
            break;
    }
    return "";
}

}  // namespace bitloom::detail
