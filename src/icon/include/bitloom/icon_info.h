// A look at what is inside an icon file, for people who keep icon collections: what the
// loading sequence reads past or does not keep (icon type, default tool, tooltypes, both
// image headers, the NewIcon headers, the colour icon block, PNG icons). Builds on the full
// structure walk; never decodes a picture and never shows a message.
#pragma once

#include <bitloom/icon_sections.h>
#include <bitloom/limits.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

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
    // The header's values; for a PNG icon, what the tags of its attribute chunk say.
    std::uint8_t type = 0;      // the do_Type byte
    std::int32_t currentX = 0;  // the icon's place in its drawer
    std::int32_t currentY = 0;
    std::uint32_t stackSize = 0;

    std::optional<DrawerInfo> drawer;
    // A PNG icon's drawer flags: bit 0 show all files, bit 1 view as icons, bits 2 and 3 view
    // by name, date, size or type.
    std::optional<std::uint32_t> pngDrawerFlags;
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
bool LooksLikeIconFile(std::span<const std::uint8_t> head) noexcept;

}  // namespace bitloom
