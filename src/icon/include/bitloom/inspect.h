// A look at an icon file's structure: what the loading sequence reads past or does not keep
// (icon type, default tool, tooltypes, both image headers, the NewIcon headers), for people
// who want to know what is inside an icon. Reads the published DiskObject layout; never
// decodes a picture and never shows a message.
#pragma once

#include <bitloom/icon.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

// The 20-byte header of one planar image and whether its plane data is all in the file.
struct PlanarImageInfo {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t depth = 0;
    std::uint8_t planePick = 0;
    std::uint8_t planeOnOff = 0;
    std::uint64_t planeDataBytes = 0;  // what the picked planes below the depth take
    bool complete = false;             // header and all plane data present
};

// The window of a drawer icon, from its drawer block.
struct DrawerInfo {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t currentX = 0;  // scroll position of the drawer's contents
    std::int32_t currentY = 0;
    bool complete = false;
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
    bool headerValid = false;  // complete and within 95 x 95 and 256 colours
};

struct IconInfo {
    std::uint64_t fileSize = 0;   // bytes in the file, when the source knows
    bool headerComplete = false;  // all 78 header bytes present
    std::uint16_t magic = 0;
    std::uint16_t version = 0;
    std::uint8_t type = 0;  // the do_Type byte
    std::uint16_t gadgetWidth = 0;
    std::uint16_t gadgetHeight = 0;
    std::uint16_t gadgetFlags = 0;
    std::int32_t currentX = 0;  // the icon's place in its drawer
    std::int32_t currentY = 0;
    std::uint32_t stackSize = 0;
    bool hasSelectedImage = false;  // the header's SelectRender is set
    bool hasDefaultTool = false;
    bool hasToolTypes = false;

    std::optional<DrawerInfo> drawer;
    std::optional<PlanarImageInfo> unselectedImage;
    std::optional<PlanarImageInfo> selectedImage;
    std::optional<std::string> defaultTool;  // raw bytes up to the first zero
    // Tooltypes in file order, raw bytes up to the first zero. NewIcon lines are not kept
    // here; they are counted in newIcons.
    std::vector<std::string> toolTypes;
    std::uint32_t toolTypeRecords = 0;  // string records the array size announces
    std::vector<NewIconInfo> newIcons;  // "IM1=" then "IM2=", each only when present
    std::uint64_t trailingBytes = 0;    // bytes after the last section read
    std::string trailingForm;           // the IFF form type when those bytes start a FORM
    // Where the walk stopped early, in plain words ("file ends inside the selected image").
    std::vector<std::string> problems;
};

// Longest default tool or tooltype kept, in bytes; longer strings are cut and noted.
inline constexpr std::size_t kMaxInspectedString = 64 * 1024;

// The name of a do_Type value: "disk", "drawer", "tool", "project", "garbage", "device",
// "kick", "appicon", or "unknown".
const char* IconTypeName(std::uint8_t type);

// Walks the icon's sections front to back. Reads at most what the file holds; a section
// cut short ends the walk with a note in problems.
IconInfo InspectIcon(IconSource& source);
IconInfo InspectIcon(std::span<const std::uint8_t> bytes);

}  // namespace bitloom
